// A full redraw of the star map over a catalogue of a million objects: in panel mode
// (the window test passes most objects over), in wide mode over a spread-out catalogue
// (every object is projected, few reach the screen), and with every object on the screen.
// Then the way to the terminal in each graphics mode: a key's time from redraw to the
// frame's bytes as a ratio to encoding a whole frame alone, and the bytes a pan, a pointer
// move and an idle second send.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "hosts/graphics/terminal_graphics.h"
#include "hosts/graphics/text_map_frames.h"
#include "hosts/headless/headless_host.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "starmap/map_view.h"
#include "store/object_list.h"

namespace {

// Count objects of every kind behind their own head, coordinates within +-Spread of the
// origin, planetary systems named.
struct MapList {
  MapList(int64_t count, int32_t spread) : nodes(static_cast<size_t>(count) + 1) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> coordinate(-spread, spread);
    for (size_t i = 0; i < nodes.size(); ++i) {
      store::SpaceObject& node = nodes[i];
      if (i + 1 < nodes.size()) node.Next = &nodes[i + 1];
      if (i > 0) node.Prev = &nodes[i - 1];
      if (i == 0) continue;
      node.Kind = static_cast<store::ObjectKind>(random() % store::KindCount);
      node.X = coordinate(random);
      node.Y = coordinate(random);
      node.Z = coordinate(random);
      node.PlanetsOrStars = static_cast<int16_t>(random() % 5);
      node.Moons = static_cast<int16_t>(random() % 30);
      if (node.Kind == store::KindPS) node.Name = "Sys" + std::to_string(i % 100000);
    }
  }
  std::vector<store::SpaceObject> nodes;
};

// The map's graphics open on the headless host, every kind shown, the view at the origin
// with the start's half-widths; closed again at the end.
struct OpenMap {
  OpenMap(bool withPanel, bool names) {
    platform::InstallHost(&host);
    platform::RegisterGraphDriver(&platform::EgaVgaDriverBlock);
    platform::RegisterGraphFont(&platform::SmallFontBlock);
    int driver = platform::DetectDriver, mode = 0;
    platform::InitGraph(driver, mode, "");
    platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
    for (bool& visible : store::KindVisible) visible = true;
    store::ShowNames = names;
    starmap::MapWithPanel = withPanel;
    starmap::MapCentreX = starmap::MapCentreY = starmap::MapCentreZ = 0;
    starmap::MapDX = starmap::MapDZ = 1500;
  }
  ~OpenMap() {
    platform::CloseGraph();
    platform::InstallHost(nullptr);
  }
  hosts::HeadlessHost host;
};

void RedrawBench(benchmark::State& state, int32_t spread, bool withPanel, bool names,
                 const starmap::Parallelism& parallelism = {}) {
  OpenMap map(withPanel, names);
  MapList list(state.range(0), spread);
  // As F4 makes it.
  const starmap::MapObjects objects = starmap::IndexObjects(&list.nodes[0], parallelism);
  for (auto _ : state) {
    starmap::DrawMap(objects, starmap::CurrentView());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RedrawPanelModeSpreadOut(benchmark::State& state) {
  RedrawBench(state, 1000000, true, true);
}
void BM_RedrawWideModeSpreadOut(benchmark::State& state) {
  RedrawBench(state, 1000000, false, true);
}
void BM_RedrawEveryObjectOnScreen(benchmark::State& state) {
  RedrawBench(state, 1400, true, false);
}

// The same with names: the labels are drawn by one thread.
void BM_RedrawEveryObjectOnScreenWithNames(benchmark::State& state) {
  RedrawBench(state, 1400, true, true);
}
// The same crowded redraw by a given number of threads (1: the reference, one thread).
void BM_RedrawEveryObjectOnScreenByThreads(benchmark::State& state) {
  starmap::Parallelism parallelism;
  parallelism.Threads = static_cast<unsigned>(state.range(1));
  RedrawBench(state, 1400, true, false, parallelism);
}

BENCHMARK(BM_RedrawPanelModeSpreadOut)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWideModeSpreadOut)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawEveryObjectOnScreen)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawEveryObjectOnScreenWithNames)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawEveryObjectOnScreenByThreads)
    ->ArgsProduct({{1000000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond);

// The graphics modes measured: protocol, terminal size and cell size.
struct FrameMode {
  hosts::PixelProtocol Protocol;
  int Columns, Rows, CellWidth, CellHeight;
};
constexpr FrameMode FrameModes[] = {
    {hosts::PixelProtocol::Blocks, 80, 25, 0, 0},  {hosts::PixelProtocol::Blocks, 200, 60, 0, 0},
    {hosts::PixelProtocol::Kitty, 80, 25, 10, 20}, {hosts::PixelProtocol::Sixel, 80, 25, 10, 20},
    {hosts::PixelProtocol::Text, 80, 25, 0, 0},
};
const char* const FrameModeNames[] = {"blocks 80x25", "blocks 200x60", "kitty 80x25", "sixel 80x25",
                                      "text map 80x25"};

// The frame of a key as the terminal host makes it: from the planes, or for the text map
// from the drawing it recorded. Shown: what the terminal shows (fresh for a whole frame).
std::string FrameOf(const hosts::TerminalGraphicsCaps& caps, const FrameMode& mode,
                    const hosts::MapDrawingRecorder& drawing, hosts::ShownGraphics& shown) {
  if (caps.Protocol == hosts::PixelProtocol::Text)
    return hosts::UpdateTextMapFrame(caps, mode.Columns, mode.Rows, drawing.Ops(),
                                     hosts::ShownPalette(), {}, shown);
  return hosts::UpdateGraphicsFrame(caps, mode.Columns, mode.Rows, hosts::CaptureGraphicsPlanes(),
                                    {}, shown);
}

hosts::TerminalGraphicsCaps CapsOf(const FrameMode& mode) {
  hosts::TerminalGraphicsCaps caps;
  caps.Protocol = mode.Protocol;
  caps.CellWidthPx = mode.CellWidth;
  caps.CellHeightPx = mode.CellHeight;
  return caps;
}

// Arguments: the mode, the objects, and the spread of their coordinates (1400: all on the
// screen; 1 000 000: a spread-out catalogue of which few are). Each pass is a key: the
// centre moves (a pan), the map is drawn from the index F4 makes, captured and turned into
// the frame's bytes. The ratio is that time over the time of encoding the same picture as
// a whole frame alone, measured in the same run; the goals are 30 ms for a million objects
// in view (kitty) and 5 ms for few of a million in view (text map, half blocks).
void BM_KeyToFrame(benchmark::State& state) {
  const FrameMode& mode = FrameModes[state.range(0)];
  state.SetLabel(FrameModeNames[state.range(0)]);
  OpenMap map(true, false);
  MapList list(state.range(1), static_cast<int32_t>(state.range(2)));
  const starmap::MapObjects objects = starmap::IndexObjects(&list.nodes[0]);
  const hosts::TerminalGraphicsCaps caps = CapsOf(mode);
  hosts::ShownGraphics shown;
  hosts::MapDrawingRecorder drawing;  // the text map's, kept as the terminal host keeps it
  std::optional<platform::RecordedDrawing> recording;
  if (mode.Protocol == hosts::PixelProtocol::Text) recording.emplace(drawing);
  double keySeconds = 0, encodeSeconds = 0, bytes = 0;
  int64_t step = 100;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    starmap::MapCentreX += static_cast<int32_t>(step);
    step = -step;  // to and fro, so every key changes the picture
    starmap::DrawMap(objects, starmap::CurrentView());
    const std::string frame = FrameOf(caps, mode, drawing, shown);
    const auto drawn = std::chrono::steady_clock::now();
    state.PauseTiming();
    const auto encodeStart = std::chrono::steady_clock::now();
    if (mode.Protocol == hosts::PixelProtocol::Text) {
      hosts::ShownGraphics fresh;
      benchmark::DoNotOptimize(FrameOf(caps, mode, drawing, fresh));
    } else {
      benchmark::DoNotOptimize(hosts::RenderGraphicsFrame(caps, mode.Columns, mode.Rows,
                                                          hosts::CaptureGraphicsPlanes()));
    }
    encodeSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - encodeStart).count();
    state.ResumeTiming();
    keySeconds += std::chrono::duration<double>(drawn - start).count();
    bytes += static_cast<double>(frame.size());
  }
  state.counters["ratio_to_encoding"] = keySeconds / encodeSeconds;
  state.counters["encoding_ms"] = 1000 * encodeSeconds / static_cast<double>(state.iterations());
  state.counters["bytes_per_key"] = bytes / static_cast<double>(state.iterations());
}

// The bytes of a pointer moved by one pixel over the map, and of an idle pass (the picture
// as it was: a host asks for no frame then, and one would be empty).
void BM_PointerMoveAndIdle(benchmark::State& state) {
  const FrameMode& mode = FrameModes[state.range(0)];
  state.SetLabel(FrameModeNames[state.range(0)]);
  OpenMap map(true, false);
  MapList list(100000, 1400);
  starmap::DrawMap(&list.nodes[0]);
  const hosts::TerminalGraphicsCaps caps = CapsOf(mode);
  const hosts::GraphicsPicture picture = hosts::CaptureGraphicsPlanes();
  hosts::ShownGraphics shown;
  platform::MouseCursorView pointer;
  pointer.Visible = true;
  pointer.X = 200;
  pointer.Y = 200;
  for (uint16_t& row : pointer.ScreenMask) row = 0xFFFF;
  pointer.CursorMask[0] = 0x8000;
  pointer.CursorMask[1] = 0xE000;
  pointer.CursorMask[2] = 0xF800;
  hosts::UpdateGraphicsFrame(caps, mode.Columns, mode.Rows, picture, pointer, shown);
  double moveBytes = 0, idleBytes = 0;
  for (auto _ : state) {
    pointer.X = pointer.X == 200 ? 201 : 200;
    moveBytes += static_cast<double>(
        hosts::UpdateGraphicsFrame(caps, mode.Columns, mode.Rows, picture, pointer, shown).size());
    idleBytes += static_cast<double>(
        hosts::UpdateGraphicsFrame(caps, mode.Columns, mode.Rows, picture, pointer, shown).size());
  }
  state.counters["bytes_per_pointer_move"] = moveBytes / static_cast<double>(state.iterations());
  state.counters["bytes_per_idle_second"] = idleBytes / static_cast<double>(state.iterations());
}

BENCHMARK(BM_KeyToFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {100000, 1000000}, {1400}})
    ->ArgsProduct({{0, 1, 4}, {1000000}, {1000000}})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {300}, {5000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerMoveAndIdle)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
