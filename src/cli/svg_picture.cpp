// Recording the map's drawing and writing it as SVG. A pixel (x, y) of the planes is the
// unit square from (x, y) to (x + 1, y + 1), so lines run through the pixels' centres with
// square caps that cover their end pixels, and the picture agrees with the planes when it
// is rendered at 640x480.
#include "cli/svg_picture.h"

#include <cstdio>

#include "cli/output.h"
#include "platform/graphics_view.h"

namespace cli {

namespace {

std::string Colour(uint8_t index) {
  const platform::Rgb rgb = platform::ShownColor(index);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.R, rgb.G, rgb.B);
  return text;
}

std::string Centre(int v) { return std::to_string(v) + ".5"; }

// Text for XML: the markup characters escaped, control characters left out.
std::string XmlText(std::string_view cp437) {
  std::string out;
  for (char c : Utf8(cp437)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

std::string Square(int x, int y, uint8_t color) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" width=\"1\" height=\"1\" fill=\"" + Colour(color) + "\"/>\n";
}

}  // namespace

void SvgRecorder::Line(int x1, int y1, int x2, int y2, uint8_t color) {
  elements_.push_back({Element::Type::Line, x1, y1, x2, y2, color, {}});
}

void SvgRecorder::Circle(int x, int y, int radius, uint8_t color) {
  elements_.push_back({Element::Type::Circle, x, y, radius, 0, color, {}});
}

void SvgRecorder::Pixel(int x, int y, uint8_t color) {
  elements_.push_back({Element::Type::Pixel, x, y, x, y, color, {}});
}

void SvgRecorder::Text(int x, int y, std::string_view text, int height, uint8_t color) {
  elements_.push_back(
      {Element::Type::Text, x, y, platform::TextWidth(text), height, color, std::string(text)});
}

std::string SvgRecorder::Svg() const {
  const int width = platform::GraphicsWidth, height = platform::GraphicsHeight;
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
      std::to_string(width) + " " + std::to_string(height) + "\">\n";
  svg += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" fill=\"" + Colour(0) + "\"/>\n";
  svg +=
      "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"square\" "
      "stroke-linejoin=\"miter\">\n";
  // Lines that follow one another in one colour become one path; a line that starts where
  // the previous one ended continues it.
  std::string path;
  uint8_t pathColour = 0;
  int endX = 0, endY = 0;
  auto finishPath = [&] {
    if (!path.empty()) svg += "<path stroke=\"" + Colour(pathColour) + "\" d=\"" + path + "\"/>\n";
    path.clear();
  };
  for (const Element& e : elements_) {
    if (e.What != Element::Type::Line || e.Color != pathColour) finishPath();
    switch (e.What) {
      case Element::Type::Line:
        if (e.X1 == e.X2 && e.Y1 == e.Y2) {
          // A dot: a square of its own, since a path of no length shows nothing.
          finishPath();
          svg += Square(e.X1, e.Y1, e.Color);
          break;
        }
        pathColour = e.Color;
        if (path.empty() || e.X1 != endX || e.Y1 != endY)
          path += (path.empty() ? "M" : " M") + Centre(e.X1) + " " + Centre(e.Y1);
        path += " L" + Centre(e.X2) + " " + Centre(e.Y2);
        endX = e.X2;
        endY = e.Y2;
        break;
      case Element::Type::Circle:
        if (e.X2 == 0)
          svg += Square(e.X1, e.Y1, e.Color);
        else
          svg += "<circle cx=\"" + Centre(e.X1) + "\" cy=\"" + Centre(e.Y1) + "\" r=\"" +
                 std::to_string(e.X2) + "\" stroke=\"" + Colour(e.Color) + "\"/>\n";
        break;
      case Element::Type::Pixel: svg += Square(e.X1, e.Y1, e.Color); break;
      case Element::Type::Text:
        if (e.Text.empty() || e.X2 <= 0) break;
        // The label as text, to be found and copied; its strokes follow as lines and show
        // it, so the text itself is drawn transparent over them.
        svg += "<text x=\"" + std::to_string(e.X1) + "\" y=\"" +
               std::to_string(e.Y1 + e.Y2 * 3 / 4) + "\" font-family=\"sans-serif\" font-size=\"" +
               std::to_string(e.Y2 * 3 / 4) + "\" textLength=\"" + std::to_string(e.X2) +
               "\" fill=\"" + Colour(e.Color) + "\" fill-opacity=\"0\">" + XmlText(e.Text) +
               "</text>\n";
        break;
    }
  }
  finishPath();
  return svg + "</g>\n</svg>\n";
}

}  // namespace cli
