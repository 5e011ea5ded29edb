// --karte: the star map as a picture, drawn by the map view's own drawing on graphics
// that no screen shows: PCX through the writer S uses, PNG from the same planes, SVG from
// a recording of the same drawing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/history_fields.h"
#include "cli/output.h"
#include "cli/svg_picture.h"
#include "history/history.h"
#include "imaging/png_encoder.h"
#include "platform/cp437.h"
#include "platform/crt.h"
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

// Sets the map's settings from the options, on top of the view an opening starts with.
void SetUpView(const CommandLine& line) {
  starmap::ResetMapView();
  if (line.Has("--mitte")) {
    const Point centre = ParsePoint("--mitte", line.Value("--mitte"));
    starmap::MapCentreX = centre.X;
    starmap::MapCentreY = centre.Y;
    starmap::MapCentreZ = centre.Z;
  }
  if (line.Has("--bereich")) {
    // + and - keep the half-widths at 100 or more.
    starmap::MapDX = starmap::MapDZ =
        ParseNumber("--bereich", line.Value("--bereich"), 100, INT32_MAX);
  }
  starmap::MapWithPanel = !line.Has("--breit");
  store::ShowNames = line.Has("--namen");
  if (line.Has("--arten")) {
    const std::vector<bool> shown = ParseKinds("--arten", line.Value("--arten"));
    for (int kind = 0; kind < store::KindCount; ++kind) store::KindVisible[kind] = shown[kind];
  }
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

// The ship's track from the history as a line over the map, in the map's projection:
// 220 pixels for MapDX and MapDZ around the centre, Z upwards, cut at the map's frame.
void DrawTrack() {
  const std::vector<history::TrackPoint> track = history::Track();
  ReportHistoryWarnings();
  const double x0 = starmap::MapWithPanel ? 240 : 310, y0 = 240;
  const double left = 21, top = 21, bottom = 459, right = starmap::MapWithPanel ? 459 : 619;
  auto project = [&](const history::TrackPoint& p) {
    return std::pair<double, double>{
        x0 + std::trunc((static_cast<double>(p.X) - starmap::MapCentreX) / starmap::MapDX * 220.0),
        y0 - std::trunc((static_cast<double>(p.Z) - starmap::MapCentreZ) / starmap::MapDZ * 220.0)};
  };
  platform::SetColor(static_cast<uint8_t>(platform::Color::LightMagenta));
  for (size_t i = 0; i < track.size(); ++i) {
    auto [ax, ay] = project(track[i > 0 ? i - 1 : 0]);
    auto [bx, by] = project(track[i]);
    // Liang-Barsky: the part of the segment inside the frame.
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - left, right - ax, ay - top, bottom - ay};
    bool inside = true;
    for (int k = 0; k < 4 && inside; ++k) {
      if (p[k] == 0) {
        inside = q[k] >= 0;
      } else {
        const double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        inside = t0 <= t1;
      }
    }
    if (!inside) continue;
    platform::Line(static_cast<int>(std::lround(ax + t0 * dx)), static_cast<int>(std::lround(ay + t0 * dy)),
                   static_cast<int>(std::lround(ax + t1 * dx)), static_cast<int>(std::lround(ay + t1 * dy)));
  }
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
  const bool withTrack = line.Has("--kurs");
  if (withTrack && format == PictureFormat::Pcx)
    throw UsageError("--kurs gilt nur für .png und .svg; die PCX ist das Bild, das S speichert.");
  if (withTrack) RequireHistory("--kurs");
  // The list's start shows every kind, so the view's settings come after it.
  OpenCatalogue(line, false, false);
  SetUpView(line);
  starmap::PcxBaseName = BaseNameOf(fileName);

  starmap::OpenGraphics();
  switch (format) {
    case PictureFormat::Pcx:
      starmap::DrawMap(store::ListHead);
      starmap::SavePcx(0, 0, 639, 479, fileName);
      break;
    case PictureFormat::Png:
      starmap::DrawMap(store::ListHead);
      if (withTrack) DrawTrack();
      WriteOutput(fileName, PngOfPlanes(scale));
      break;
    case PictureFormat::Svg: {
      OutputStream out(fileName);
      SvgRecorder recorder(out);
      {
        const platform::RecordedDrawing recording(recorder);
        starmap::DrawMap(store::ListHead);
        if (withTrack) DrawTrack();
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
