// --karte: the star map as a picture, drawn by the map view's own drawing on graphics
// that no screen shows: PCX through the writer S uses, PNG from the same planes, SVG from
// a recording of the same drawing.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/svg_picture.h"
#include "imaging/png_encoder.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/graphics_view.h"
#include "starmap/graphics_startup.h"
#include "starmap/map_view.h"
#include "starmap/pcx_writer.h"
#include "store/object_list.h"

namespace cli {

namespace {

enum class PictureFormat { Pcx, Png, Svg };

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

PictureFormat FormatOf(const std::string& fileName) {
  const size_t dot = fileName.find_last_of("./");
  const std::string suffix =
      dot == std::string::npos || fileName[dot] == '/' ? "" : LowerCase(fileName.substr(dot));
  if (suffix == ".pcx") return PictureFormat::Pcx;
  if (suffix == ".png") return PictureFormat::Png;
  if (suffix == ".svg") return PictureFormat::Svg;
  throw UsageError("--karte schreibt .pcx, .png oder .svg, nicht »" + fileName + "«.");
}

// The picture's name without folder and suffix, in code page 437, as the file name
// dialogue would keep it had it been typed there.
std::string BaseNameOf(const std::string& fileName) {
  std::string base = fileName.substr(fileName.find_last_of('/') + 1);
  base = base.substr(0, base.find_last_of('.'));
  std::string cp437;
  if (!platform::Utf8ToCp437(base, cp437)) cp437 = base;
  return starmap::PictureBaseName(cp437);
}

// The view the options ask for, on top of the one an opening starts with when the
// reference point is 0/0/0.
starmap::View ViewOf(const CommandLine& line, const std::string& fileName) {
  starmap::View view;
  if (line.Has("--mitte")) {
    const Point centre = ParsePoint("--mitte", line.Value("--mitte"));
    view.CentreX = centre.X;
    view.CentreY = centre.Y;
    view.CentreZ = centre.Z;
  }
  // + and - keep the half-widths at 100 or more.
  if (line.Has("--bereich"))
    view.DX = view.DZ = ParseNumber("--bereich", line.Value("--bereich"), 100, INT32_MAX);
  view.WithPanel = !line.Has("--breit");
  view.ShowNames = line.Has("--namen");
  if (line.Has("--arten")) {
    const std::vector<bool> shown = ParseKinds("--arten", line.Value("--arten"));
    std::copy(shown.begin(), shown.end(), view.KindVisible.begin());
  }
  view.PictureName = BaseNameOf(fileName);
  return view;
}

// The planes as PNG, each pixel an N x N block.
std::string PngOfPlanes(int scale) {
  const int width = platform::GraphicsWidth * scale, height = platform::GraphicsHeight * scale;
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      indices[static_cast<size_t>(y) * width + x] = platform::PixelAt(x / scale, y / scale);
  std::vector<imaging::PaletteColor> palette;
  for (uint8_t i = 0; i < 16; ++i) {
    const platform::Rgb rgb = platform::ShownColor(i);
    palette.push_back({rgb.R, rgb.G, rgb.B});
  }
  return imaging::EncodeIndexedPng(width, height, indices, palette);
}

}  // namespace

int RunMapPicture(const CommandLine& line) {
  if (line.Operands.size() != 1) throw UsageError("--karte braucht genau eine Bilddatei.");
  const std::string& fileName = line.Operands[0];
  const PictureFormat format = FormatOf(fileName);
  int scale = 1;
  if (line.Has("--skalierung")) {
    if (format != PictureFormat::Png) throw UsageError("--skalierung gilt nur für .png.");
    scale = ParseNumber("--skalierung", line.Value("--skalierung"), 1, 8);
  }
  const starmap::View view = ViewOf(line, fileName);
  OpenCatalogue(line, false, false);
  // Drawn once: the list is walked as it is.
  const starmap::MapObjects objects = starmap::ListObjects(store::ListHead);

  starmap::OpenGraphics();
  switch (format) {
    case PictureFormat::Pcx:
      starmap::DrawMap(objects, view);
      starmap::SavePcx(0, 0, 639, 479, fileName);
      break;
    case PictureFormat::Png:
      starmap::DrawMap(objects, view);
      WriteOutput(fileName, PngOfPlanes(scale));
      break;
    case PictureFormat::Svg: {
      OutputStream out(fileName);
      SvgRecorder recorder(out);
      {
        const platform::RecordedDrawing recording(recorder);
        starmap::DrawMap(objects, view);
      }
      recorder.Finish();
      out.Finish();
      break;
    }
  }
  starmap::CloseGraphics();
  return 0;
}

}  // namespace cli
