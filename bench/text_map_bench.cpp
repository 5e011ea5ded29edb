// The text map (the star map in character cells) at 80x25 and 200x60, with the sample
// catalogue and with 100 000 objects, spread out as a big catalogue is (a few hundred on
// the map) or all on the map. For each: the time of a key from the redraw to the frame's
// bytes, the bytes of a pan, of a pointer move by one cell, and of a redraw that changes
// nothing. An idle map makes no frame at all (the host asks for one only when the planes,
// the pointer or the window changed), so its 5 s cost nothing; text_map_tmux measures that
// in a real terminal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "hosts/graphics/text_map_frames.h"
#include "hosts/headless/headless_host.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "starmap/map_view.h"
#include "store/data_file.h"
#include "store/object_list.h"

#ifndef STERNKAT_SAMPLE_CATALOGUE
#define STERNKAT_SAMPLE_CATALOGUE "data/Sternkat.dat"
#endif

namespace {

// Catalogues: the sample, 100 000 objects within +-20 000 of the centre, and 100 000 all
// within the map's window of +-1 400.
enum Catalogue { Sample, SpreadOut, AllOnTheMap };
const char* const CatalogueNames[] = {"sample", "100000 spread out", "100000 all on the map"};

void MakeCatalogue(Catalogue catalogue) {
  store::CreateListHead();
  if (catalogue == Sample) {
    store::SetDataFilePath(STERNKAT_SAMPLE_CATALOGUE);
    if (!store::LoadDataFile(store::ListHead)) std::abort();
    return;
  }
  const int32_t spread = catalogue == SpreadOut ? 20000 : 1400;
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> coordinate(-spread, spread);
  store::SpaceObject* p = store::ListHead;
  for (int i = 0; i < 100000; ++i) {
    store::NewObject(p);
    p->Kind = static_cast<store::ObjectKind>(random() % store::KindCount);
    p->X = coordinate(random);
    p->Y = coordinate(random);
    p->Z = coordinate(random);
    p->PlanetsOrStars = static_cast<int16_t>(1 + random() % 4);
    p->Moons = static_cast<int16_t>(random() % 30);
    if (p->Kind == store::KindPS) p->Name = "Sys" + std::to_string(i);
  }
}

// The map open on the headless host as F4 opens it, its drawing kept for the text map.
struct OpenTextMap {
  OpenTextMap(Catalogue catalogue, int columns, int rows) : Columns(columns), Rows(rows) {
    platform::InstallHost(&host);
    platform::RegisterGraphDriver(&platform::EgaVgaDriverBlock);
    platform::RegisterGraphFont(&platform::SmallFontBlock);
    int driver = platform::DetectDriver, mode = 0;
    platform::InitGraph(driver, mode, "");
    platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
    for (bool& visible : store::KindVisible) visible = true;
    store::ShowNames = true;  // the names' labels are the most text the map draws
    starmap::MapWithPanel = true;
    starmap::MapCentreX = starmap::MapCentreY = starmap::MapCentreZ = 0;
    starmap::MapDX = starmap::MapDZ = 1500;
    MakeCatalogue(catalogue);
    platform::SetDrawingRecorder(&drawing);
    caps.Protocol = hosts::PixelProtocol::Text;
    pointer.Visible = true;
    pointer.X = 300;
    pointer.Y = 240;
    Frame();
  }
  ~OpenTextMap() {
    platform::SetDrawingRecorder(nullptr);
    platform::CloseGraph();
    store::FreeList();
    platform::InstallHost(nullptr);
  }
  // The map drawn as the view stands and the frame that brings the terminal up to it.
  std::string Frame() {
    starmap::DrawMap(store::ListHead);
    return hosts::UpdateTextMapFrame(caps, Columns, Rows, drawing.Ops(), hosts::ShownPalette(),
                                     pointer, shown);
  }

  int Columns, Rows;
  hosts::HeadlessHost host;
  hosts::MapDrawingRecorder drawing;
  hosts::TerminalGraphicsCaps caps;
  hosts::ShownGraphics shown;
  platform::MouseCursorView pointer;
};

constexpr std::pair<int, int> Sizes[] = {{80, 25}, {200, 60}};

void Label(benchmark::State& state) {
  const auto [columns, rows] = Sizes[state.range(0)];
  state.SetLabel(std::to_string(columns) + "x" + std::to_string(rows) + ", " +
                 CatalogueNames[state.range(1)]);
}

// A key: the centre moves by the arrows' step (to and fro, so every key changes the view),
// the map is drawn and its frame made.
void BM_TextMapPan(benchmark::State& state) {
  Label(state);
  const auto [columns, rows] = Sizes[state.range(0)];
  OpenTextMap map(static_cast<Catalogue>(state.range(1)), columns, rows);
  double bytes = 0;
  int32_t step = 100;
  for (auto _ : state) {
    starmap::MapCentreX += step;
    step = -step;
    bytes += static_cast<double>(map.Frame().size());
  }
  state.counters["bytes_per_pan"] = bytes / static_cast<double>(state.iterations());
}

// The pointer moved by one cell (the terminal reports cells) over the drawn map, and the
// map drawn again unchanged, as after a key that changes nothing.
void BM_TextMapPointerAndIdle(benchmark::State& state) {
  Label(state);
  const auto [columns, rows] = Sizes[state.range(0)];
  OpenTextMap map(static_cast<Catalogue>(state.range(1)), columns, rows);
  const hosts::GraphicsPlacement place = hosts::PlaceGraphics(map.caps, columns, rows);
  const int cell = (640 + place.Columns - 1) / place.Columns;
  double pointerBytes = 0, unchangedBytes = 0;
  for (auto _ : state) {
    map.pointer.X = map.pointer.X == 300 ? 300 + cell : 300;
    pointerBytes +=
        static_cast<double>(hosts::UpdateTextMapFrame(map.caps, columns, rows, map.drawing.Ops(),
                                                      hosts::ShownPalette(), map.pointer, map.shown)
                                .size());
    unchangedBytes += static_cast<double>(map.Frame().size());
  }
  state.counters["bytes_per_pointer_move"] = pointerBytes / static_cast<double>(state.iterations());
  state.counters["bytes_per_unchanged_redraw"] =
      unchangedBytes / static_cast<double>(state.iterations());
}

BENCHMARK(BM_TextMapPan)
    ->ArgsProduct({{0, 1}, {Sample, SpreadOut, AllOnTheMap}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextMapPointerAndIdle)
    ->ArgsProduct({{0, 1}, {Sample, SpreadOut, AllOnTheMap}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
