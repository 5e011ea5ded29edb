// Writing the map's drawing as SVG while it is drawn. A pixel (x, y) of the planes is the
// unit square from (x, y) to (x + 1, y + 1), so lines run through the pixels' centres with
// square caps that cover their end pixels, and the picture agrees with the planes when it
// is rendered at 640x480.
#include "cli/svg_picture.h"

#include <cstdio>

#include "platform/graphics_view.h"

namespace cli {

namespace {

std::string Colour(uint8_t index) {
  const platform::Rgb rgb = platform::ShownColor(index);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.R, rgb.G, rgb.B);
  return text;
}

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

}  // namespace

void SvgRecorder::Begin() {
  if (begun_) return;
  begun_ = true;
  for (uint8_t i = 0; i < 16; ++i) colours_[i] = Colour(i);
  const int width = platform::GraphicsWidth, height = platform::GraphicsHeight;
  out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  out_.Number(width) << "\" height=\"";
  out_.Number(height) << "\" viewBox=\"0 0 ";
  out_.Number(width) << ' ';
  out_.Number(height) << "\">\n<rect width=\"";
  out_.Number(width) << "\" height=\"";
  out_.Number(height) << "\" fill=\"" << colours_[0] << "\"/>\n";
  out_ << "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"square\" "
          "stroke-linejoin=\"miter\">\n";
}

void SvgRecorder::Clear() {
  Begin();
  if (!drawn_) return;
  // What is written stays; black over the whole picture hides it as the clear did.
  EndPath();
  out_ << "<rect width=\"";
  out_.Number(platform::GraphicsWidth) << "\" height=\"";
  out_.Number(platform::GraphicsHeight) << "\" fill=\"" << colours_[0] << "\" stroke=\"none\"/>\n";
}

void SvgRecorder::EndPath() {
  if (!inPath_) return;
  out_ << "\"/>\n";
  inPath_ = false;
}

void SvgRecorder::Centre(int v) { out_.Number(v) << ".5"; }

void SvgRecorder::Square(int x, int y, uint8_t color) {
  out_ << "<rect x=\"";
  out_.Number(x) << "\" y=\"";
  out_.Number(y) << "\" width=\"1\" height=\"1\" fill=\"" << colours_[color & 15] << "\"/>\n";
}

void SvgRecorder::Line(int x1, int y1, int x2, int y2, uint8_t color) {
  Begin();
  drawn_ = true;
  if (color != pathColour_) EndPath();
  if (x1 == x2 && y1 == y2) {
    // A dot: a square of its own, since a path of no length shows nothing.
    EndPath();
    Square(x1, y1, color);
    return;
  }
  pathColour_ = color;
  if (!inPath_) {
    out_ << "<path stroke=\"" << colours_[color & 15] << "\" d=\"M";
    Centre(x1);
    out_ << ' ';
    Centre(y1);
    inPath_ = true;
  } else if (x1 != endX_ || y1 != endY_) {
    out_ << " M";
    Centre(x1);
    out_ << ' ';
    Centre(y1);
  }
  out_ << " L";
  Centre(x2);
  out_ << ' ';
  Centre(y2);
  endX_ = x2;
  endY_ = y2;
}

void SvgRecorder::Circle(int x, int y, int radius, uint8_t color) {
  Begin();
  drawn_ = true;
  EndPath();
  if (radius == 0) {
    Square(x, y, color);
    return;
  }
  out_ << "<circle cx=\"";
  Centre(x);
  out_ << "\" cy=\"";
  Centre(y);
  out_ << "\" r=\"";
  out_.Number(radius) << "\" stroke=\"" << colours_[color & 15] << "\"/>\n";
}

void SvgRecorder::Pixel(int x, int y, uint8_t color) {
  Begin();
  drawn_ = true;
  EndPath();
  Square(x, y, color);
}

void SvgRecorder::Text(int x, int y, std::string_view text, int height, uint8_t color) {
  Begin();
  drawn_ = true;
  EndPath();
  const int width = platform::TextWidth(text);
  if (text.empty() || width <= 0) return;
  // The label as text, to be found and copied; its strokes follow as lines and show it,
  // so the text itself is drawn transparent over them.
  out_ << "<text x=\"";
  out_.Number(x) << "\" y=\"";
  out_.Number(y + height * 3 / 4) << "\" font-family=\"sans-serif\" font-size=\"";
  out_.Number(height * 3 / 4) << "\" textLength=\"";
  out_.Number(width) << "\" fill=\"" << colours_[color & 15] << "\" fill-opacity=\"0\">"
                     << XmlText(text) << "</text>\n";
}

void SvgRecorder::Finish() {
  Begin();
  EndPath();
  out_ << "</g>\n</svg>\n";
}

}  // namespace cli
