// The kitty pointer on the map: the bytes a pointer move sends, walked across the map of a
// sample-sized catalogue (a dozen objects: mostly black space) and of 100 000 objects
// (crowded: the pointer inverts what it crosses, so its image changes), on a window the
// picture must shrink for (80x25 cells of 10x19), one it is enlarged on (120x40 of 10x20),
// and inside tmux. Also the time a move takes to make. The figures are counters:
// bytes_per_move, the mean over the walk, and image_share, the moves that sent the image
// again rather than only its placement.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/graphics/terminal_graphics.h"
#include "hosts/headless/headless_host.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "starmap/map_view.h"
#include "store/object_list.h"

namespace {

struct Window {
  const char* Name;
  int Columns, Rows, CellWidth, CellHeight;
  bool InTmux;
};
constexpr Window Windows[] = {
    {"kitty 80x25 of 10x19", 80, 25, 10, 19, false},
    {"kitty 120x40 of 10x20", 120, 40, 10, 20, false},
    {"kitty 80x25 of 10x19 in tmux", 80, 25, 10, 19, true},
};

// The map of Count objects spread within +-1400 of the origin (all on the screen), drawn on
// the headless host and captured.
hosts::GraphicsPicture MapPicture(int count) {
  std::vector<store::SpaceObject> nodes(static_cast<size_t>(count) + 1);
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(-1400, 1400);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i + 1 < nodes.size()) nodes[i].Next = &nodes[i + 1];
    if (i > 0) nodes[i].Prev = &nodes[i - 1];
    if (i == 0) continue;
    nodes[i].Kind = static_cast<store::ObjectKind>(random() % store::KindCount);
    nodes[i].X = coordinate(random);
    nodes[i].Y = coordinate(random);
    nodes[i].Z = coordinate(random);
  }
  hosts::HeadlessHost host;
  platform::InstallHost(&host);
  platform::RegisterGraphDriver(&platform::EgaVgaDriverBlock);
  platform::RegisterGraphFont(&platform::SmallFontBlock);
  int driver = platform::DetectDriver, mode = 0;
  platform::InitGraph(driver, mode, "");
  platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
  for (bool& visible : store::KindVisible) visible = true;
  store::ShowNames = false;
  starmap::MapWithPanel = true;
  starmap::MapCentreX = starmap::MapCentreY = starmap::MapCentreZ = 0;
  starmap::MapDX = starmap::MapDZ = 1500;
  starmap::DrawMap(starmap::IndexObjects(&nodes[0]), starmap::CurrentView());
  hosts::GraphicsPicture picture = hosts::CaptureGraphicsPlanes();
  platform::CloseGraph();
  platform::InstallHost(nullptr);
  return picture;
}

// The driver's arrow at (X, Y).
platform::MouseCursorView Arrow(int x, int y) {
  platform::MouseCursorView pointer;
  pointer.Visible = true;
  pointer.X = x;
  pointer.Y = y;
  const uint16_t arrow[11] = {0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00,
                              0xFE00, 0xF800, 0xD800, 0x8C00, 0x0C00};
  for (int row = 0; row < 16; ++row) {
    pointer.ScreenMask[row] = 0xFFFF;
    pointer.CursorMask[row] = row < 11 ? arrow[row] : 0;
  }
  return pointer;
}

// Arguments: the window, and the objects on the map.
void BM_KittyPointerMove(benchmark::State& state) {
  const Window& window = Windows[state.range(0)];
  state.SetLabel(std::string(window.Name) + ", " + std::to_string(state.range(1)) + " objects");
  const hosts::GraphicsPicture picture = MapPicture(static_cast<int>(state.range(1)));
  hosts::TerminalGraphicsCaps caps;
  caps.Protocol = hosts::PixelProtocol::Kitty;
  caps.CellWidthPx = window.CellWidth;
  caps.CellHeightPx = window.CellHeight;
  caps.InTmux = window.InTmux;
  hosts::ShownGraphics shown;
  // A walk of a pixel at a time along the map's diagonal and back, as a hand moves it.
  int step = 0;
  auto place = [&] {
    const int at = step % 800 < 400 ? step % 800 : 800 - step % 800;
    ++step;
    return Arrow(30 + at, 30 + at * 3 / 4);
  };
  hosts::UpdateGraphicsFrame(caps, window.Columns, window.Rows, picture, place(), shown);
  double bytes = 0, images = 0;
  for (auto _ : state) {
    const std::string frame =
        hosts::UpdateGraphicsFrame(caps, window.Columns, window.Rows, picture, place(), shown);
    bytes += static_cast<double>(frame.size());
    images += frame.find("a=T") != std::string::npos ? 1 : 0;
  }
  state.counters["bytes_per_move"] = bytes / static_cast<double>(state.iterations());
  state.counters["image_share"] = images / static_cast<double>(state.iterations());
}

BENCHMARK(BM_KittyPointerMove)
    ->ArgsProduct({{0, 1, 2}, {12, 100000}})
    ->Iterations(800)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
