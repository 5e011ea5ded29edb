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
#include "platform/dos.h"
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

// The picture's format: as --format names it, else by the file's suffix; standard output
// ("-") takes PNG unless --format says otherwise.
PictureFormat FormatOf(const CommandLine& line, const std::string& fileName) {
  if (line.Has("--format")) {
    const std::string name = LowerCase(line.Value("--format"));
    if (name == "pcx") return PictureFormat::Pcx;
    if (name == "png") return PictureFormat::Png;
    if (name == "svg") return PictureFormat::Svg;
    throw UsageError("--format kennt pcx, png und svg, nicht »" + line.Value("--format") + "«.");
  }
  if (fileName == "-") return PictureFormat::Png;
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
  // Standard output has no name: the panel names the picture as the map starts.
  if (fileName != "-") view.PictureName = BaseNameOf(fileName);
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

// The ship's track from the history as a line over the map, in the map's projection:
// 220 pixels for MapDX and MapDZ around the centre, Z upwards, cut at the map's frame.
void DrawTrack(const starmap::View& view) {
  const std::vector<history::TrackPoint> track = history::Track();
  ReportHistoryWarnings();
  const double x0 = view.WithPanel ? 240 : 310, y0 = 240;
  const double left = 21, top = 21, bottom = 459, right = view.WithPanel ? 459 : 619;
  auto project = [&](const history::TrackPoint& p) {
    return std::pair<double, double>{
        x0 + std::trunc((static_cast<double>(p.X) - view.CentreX) / view.DX * 220.0),
        y0 - std::trunc((static_cast<double>(p.Z) - view.CentreZ) / view.DZ * 220.0)};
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
        if (p[k] < 0)
          t0 = std::max(t0, t);
        else
          t1 = std::min(t1, t);
        inside = t0 <= t1;
      }
    }
    if (!inside) continue;
    platform::Line(
        static_cast<int>(std::lround(ax + t0 * dx)), static_cast<int>(std::lround(ay + t0 * dy)),
        static_cast<int>(std::lround(ax + t1 * dx)), static_cast<int>(std::lround(ay + t1 * dy)));
  }
}

}  // namespace

int RunMapPicture(const CommandLine& line) {
  if (line.Operands.size() != 1) throw UsageError("--karte braucht genau eine Bilddatei.");
  const std::string& fileName = line.Operands[0];
  const PictureFormat format = FormatOf(line, fileName);
  const bool toStandardOutput = fileName == "-";
  // A picture's bytes would reach the terminal as commands: only the SVG's text goes there.
  if (toStandardOutput && format != PictureFormat::Svg && platform::StandardOutputIsTerminal())
    throw UsageError(
        "--karte - schreibt kein PCX- oder PNG-Bild ins Terminal: die Ausgabe "
        "umleiten (> karte.png) oder --format svg angeben.");
  const std::string outputName = toStandardOutput ? "" : fileName;
  int scale = 1;
  if (line.Has("--skalierung")) {
    if (format != PictureFormat::Png) throw UsageError("--skalierung gilt nur für .png.");
    scale = ParseNumber("--skalierung", line.Value("--skalierung"), 1, 8);
  }
  const bool withTrack = line.Has("--kurs");
  if (withTrack && format == PictureFormat::Pcx)
    throw UsageError("--kurs gilt nur für .png und .svg; die PCX ist das Bild, das S speichert.");
  if (withTrack) RequireHistory("--kurs");
  const starmap::View view = ViewOf(line, fileName);
  OpenCatalogue(line, false, false);
  RefuseCatalogueAsOutput(outputName);
  // Drawn once: the list is walked as it is.
  const starmap::MapObjects objects = starmap::ListObjects(store::ListHead);

  starmap::OpenGraphics();
  switch (format) {
    case PictureFormat::Pcx:
      starmap::DrawMap(objects, view);
      if (toStandardOutput) {
        WriteOutput("", starmap::PcxPicture(0, 0, 639, 479));
      } else {
        starmap::SavePcx(0, 0, 639, 479, fileName);
      }
      break;
    case PictureFormat::Png:
      starmap::DrawMap(objects, view);
      if (withTrack) DrawTrack(view);
      WriteOutput(outputName, PngOfPlanes(scale));
      break;
    case PictureFormat::Svg: {
      OutputStream out(outputName);
      SvgRecorder recorder(out);
      {
        const platform::RecordedDrawing recording(recorder);
        starmap::DrawMap(objects, view);
        if (withTrack) DrawTrack(view);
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
