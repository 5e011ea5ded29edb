// Sorting a list of a million objects by the default criteria and by distance first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/sort.h"
#include "store/object_list.h"

namespace {

// A list of Count objects behind its own head, linked by hand so that building it costs
// nothing worth mentioning; contents from a fixed seed, with many ties in kind and Y.
struct BenchList {
  explicit BenchList(int64_t count) : nodes(static_cast<size_t>(count) + 1) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(-100000, 100000);
    for (size_t i = 0; i < nodes.size(); ++i) {
      store::SpaceObject& node = nodes[i];
      node.Number = static_cast<int32_t>(i);
      if (i > 0) node.Prev = &nodes[i - 1];
      if (i + 1 < nodes.size()) node.Next = &nodes[i + 1];
      if (i == 0) {
        node.Kind = store::KindMH;
        continue;
      }
      node.Kind = static_cast<store::ObjectKind>(random() % store::KindCount);
      node.X = coordinate(random);
      node.Y = coordinate(random) / 1000;
      node.Z = coordinate(random);
      node.PlanetsOrStars = static_cast<int16_t>(random() % 12);
      node.Moons = static_cast<int16_t>(random() % 30);
      if (node.Kind == store::KindPS) node.Name = "System " + std::to_string(i);
    }
    original = nodes;
  }

  // Puts the unsorted contents back, leaving the links as they are.
  void Restore() {
    for (size_t i = 1; i < nodes.size(); ++i) {
      store::SpaceObject& node = nodes[i];
      const store::SpaceObject& from = original[i];
      node.X = from.X;
      node.Y = from.Y;
      node.Z = from.Z;
      node.Kind = from.Kind;
      node.PlanetsOrStars = from.PlanetsOrStars;
      node.Moons = from.Moons;
      node.Name = from.Name;
    }
  }

  std::vector<store::SpaceObject> nodes;
  std::vector<store::SpaceObject> original;
};

void SortBench(benchmark::State& state, const uint8_t (&criteria)[5]) {
  BenchList list(state.range(0));
  console::InitSortModule();
  for (int i = 0; i < 5; ++i) console::SortCriteria[i] = criteria[i];
  for (auto _ : state) {
    state.PauseTiming();
    list.Restore();
    state.ResumeTiming();
    console::SortObjects(&list.nodes[0], 1234, -5678, 42);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortObjectsDefaultCriteria(benchmark::State& state) {
  const uint8_t criteria[5] = {0, 1, 3, 5, 7};
  SortBench(state, criteria);
}

void BM_SortObjectsDistanceFirst(benchmark::State& state) {
  const uint8_t criteria[5] = {8, 4, 0, 1, 5};
  SortBench(state, criteria);
}

BENCHMARK(BM_SortObjectsDefaultCriteria)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortObjectsDistanceFirst)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
