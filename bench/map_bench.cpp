// A full redraw of the star map over a catalogue of a million objects: in panel mode
// (the window test passes most objects over), in wide mode over a spread-out catalogue
// (every object is projected, few reach the screen), and with every object on the screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless_host.h"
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

void RedrawBench(benchmark::State& state, int32_t spread, bool withPanel, bool names) {
  hosts::HeadlessHost host;
  platform::InstallHost(&host);
  platform::RegisterGraphDriver(&platform::EgaVgaDriverBlock);
  platform::RegisterGraphFont(&platform::SmallFontBlock);
  int driver = platform::DetectDriver, mode = 0;
  platform::InitGraph(driver, mode, "");
  platform::SetTextStyle(platform::SmallFont, platform::HorizontalDirection, 4);
  MapList list(state.range(0), spread);
  for (bool& visible : store::KindVisible) visible = true;
  store::ShowNames = names;
  starmap::MapWithPanel = withPanel;
  starmap::MapCentreX = starmap::MapCentreY = starmap::MapCentreZ = 0;
  starmap::MapDX = starmap::MapDZ = 1500;
  for (auto _ : state) {
    starmap::DrawMap(&list.nodes[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  platform::CloseGraph();
  platform::InstallHost(nullptr);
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

BENCHMARK(BM_RedrawPanelModeSpreadOut)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWideModeSpreadOut)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawEveryObjectOnScreen)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
