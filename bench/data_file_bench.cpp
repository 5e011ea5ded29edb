// Loading and saving a data file of a million objects, against copying the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hosts/headless/headless_host.h"
#include "platform/host.h"
#include "store/data_file.h"
#include "store/object_list.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    path = fs::temp_directory_path() / ("sternkat-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    old = fs::current_path();
    fs::current_path(path);
  }
  ~Folder() {
    fs::current_path(old);
    fs::remove_all(path);
  }
  fs::path path, old;
};

void MakeList(int64_t count) {
  store::CreateListHead();
  store::SpaceObject* p = store::ListHead;
  for (int64_t i = 0; i < count; ++i) {
    store::NewObject(p);
    p->Kind = static_cast<store::ObjectKind>(i % 9);
    p->X = static_cast<int32_t>(i);
    p->Y = static_cast<int32_t>(-i);
    p->Z = static_cast<int32_t>(i * 7);
    if (p->Kind == store::KindPS) p->Name = "System " + std::to_string(i);
  }
}

// A save that changes the catalogue at its very end: the comparison with the file reads it
// all before the write, and the backups move down a place, as at the worst.
void BM_SaveDataFile(benchmark::State& state) {
  Folder folder;
  MakeList(state.range(0));
  store::SpaceObject* last = store::ListHead;
  while (last->Next) last = last->Next;
  for (auto _ : state) {
    last->Y ^= 1;
    store::SaveDataFile(store::ListHead);
  }
  store::FreeList();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A save whose list equals the file: compared, and nothing written.
void BM_SaveUnchangedDataFile(benchmark::State& state) {
  Folder folder;
  MakeList(state.range(0));
  store::SaveDataFile(store::ListHead);
  for (auto _ : state) benchmark::DoNotOptimize(store::SaveDataFile(store::ListHead));
  store::FreeList();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadDataFile(benchmark::State& state) {
  Folder folder;
  MakeList(state.range(0));
  store::SaveDataFile(store::ListHead);
  store::FreeList();
  for (auto _ : state) {
    store::CreateListHead();
    store::LoadDataFile(store::ListHead);
    state.PauseTiming();
    store::FreeList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The yardstick: copying a file of the same size.
void BM_CopyFileOfSameSize(benchmark::State& state) {
  Folder folder;
  std::ofstream("a.dat", std::ios::binary)
      << std::string(static_cast<size_t>(state.range(0)) * store::RecordSize, 'x');
  for (auto _ : state) fs::copy_file("a.dat", "b.dat", fs::copy_options::overwrite_existing);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SaveDataFile)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUnchangedDataFile)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataFile)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFileOfSameSize)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  hosts::HeadlessHost host;
  platform::InstallHost(&host);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  platform::InstallHost(nullptr);
}
