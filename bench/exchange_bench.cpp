// Merging large exchange files: every line is looked up through the coordinate index, so
// an import costs time in proportion to lines plus objects, not their product.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "exchange/exchange_file.h"
#include "hosts/headless/headless_host.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "store/object_list.h"
#include "toolkit/toolkit.h"

namespace {

// Runs the benchmarks in a scratch folder of their own, with a headless host.
struct ScratchFolder {
  ScratchFolder() {
    previous = std::filesystem::current_path();
    std::random_device random;
    folder = std::filesystem::temp_directory_path() /
             ("sternkat-exchange-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    platform::InstallHost(&host);
  }
  ~ScratchFolder() {
    platform::InstallHost(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path previous, folder;
  hosts::HeadlessHost host;
};

// The position of object I: spread over a large cube so that neighbours differ in all three.
void PositionOf(int64_t i, int32_t& x, int32_t& y, int32_t& z) {
  x = static_cast<int32_t>(i * 7919 % 200003) - 100000;
  y = static_cast<int32_t>(i * 104729 % 199999) - 100000;
  z = static_cast<int32_t>(i % 1009) - 500;
}

// A fresh list of Count star sightings, appended in order.
void BuildSightings(int64_t count) {
  store::FreeList();
  store::CreateListHead();
  store::SpaceObject* p = store::ListHead;
  for (int64_t i = 0; i < count; ++i) {
    store::NewObject(p);
    p->Kind = store::KindUS;
    PositionOf(i, p->X, p->Y, p->Z);
  }
}

// An exchange file of Count planetary systems at the sightings' positions, so that every
// line refines a stored object.
void WriteRefiningFile(int64_t count) {
  platform::DosFile file;
  platform::RewriteText(file, exchange::ExchangeFileName);
  for (int64_t i = 0; i < count; ++i) {
    int32_t x, y, z;
    PositionOf(i, x, y, z);
    platform::WriteLnText(file, "PS;" + console::IntToStr(x) + ";" + console::IntToStr(y) + ";" +
                                    console::IntToStr(z) + ";5;12;System " +
                                    console::IntToStr(static_cast<int32_t>(i)));
  }
  platform::Close(file);
}

// ImportExchangeFile: a file of N lines merged into a list of N objects.
void BM_ImportExchangeFile(benchmark::State& state) {
  ScratchFolder scratch;
  const int64_t count = state.range(0);
  WriteRefiningFile(count);
  for (auto _ : state) {
    state.PauseTiming();
    BuildSightings(count);
    state.ResumeTiming();
    exchange::ImportExchangeFile();
    benchmark::DoNotOptimize(store::ListHead->Next->Kind);
  }
  if (store::ListHead->Next->Kind != store::KindPS) state.SkipWithError("the lines did not merge");
  store::FreeList();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportExchangeFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// For comparison: the same merge with a walk of the whole list for every line, as a
// look-up without the index does it (N x N comparisons).
void BM_MergeWithListWalks(benchmark::State& state) {
  ScratchFolder scratch;
  const int64_t count = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    BuildSightings(count);
    state.ResumeTiming();
    for (int64_t i = 0; i < count; ++i) {
      int32_t x, y, z;
      PositionOf(i, x, y, z);
      exchange::MergeSession session;  // no index: each line walks the list
      exchange::MergeExchangeLine("PS;" + console::IntToStr(x) + ";" + console::IntToStr(y) + ";" +
                                      console::IntToStr(z) + ";5;12;System",
                                  session);
    }
  }
  store::FreeList();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MergeWithListWalks)->Arg(10000)->Unit(benchmark::kMillisecond);

// A file of N lines at new positions into a list of N objects: the look-ups stay cheap,
// and what remains is the insertion of each new object behind the head.
void BM_ImportNewObjects(benchmark::State& state) {
  ScratchFolder scratch;
  const int64_t count = state.range(0);
  WriteRefiningFile(2 * count);
  for (auto _ : state) {
    state.PauseTiming();
    BuildSightings(count);  // the first half of the file's positions
    state.ResumeTiming();
    exchange::ImportExchangeFile();
  }
  store::FreeList();
  state.SetItemsProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_ImportNewObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
