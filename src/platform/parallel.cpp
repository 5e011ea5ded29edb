// Work split over a few threads.
#include "platform/parallel.h"

#include <pthread.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/worker_signals.h"

namespace platform {

namespace {
// A helper's part of the work.
struct Part {
  const std::function<void(size_t, size_t)>* Work = nullptr;
  size_t From = 0, To = 0;
};
void* RunPart(void* part) {
  const Part& p = *static_cast<const Part*>(part);
  (*p.Work)(p.From, p.To);
  return nullptr;
}
// A helper only copies and compares records: a small stack of its own keeps a few of them
// from taking tens of megabytes of address space, which a limit (ulimit -v) would miss
// for the catalogue itself.
constexpr size_t HelperStack = size_t{512} << 10;
}  // namespace

void InParallel(size_t count, size_t minimumPart, const std::function<void(size_t, size_t)>& work) {
  // Four: the machine is shared, and the kernel's page filling gains little beyond.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t parts =
      std::clamp<size_t>(count / std::max<size_t>(minimumPart, 1), 1, std::min<size_t>(4, cores));
  const size_t share = (count + parts - 1) / parts;
  std::vector<Part> given(parts);
  std::vector<pthread_t> helpers(parts);
  size_t started = 0;
  size_t done = share;  // the calling thread takes the first part
  pthread_attr_t attributes;
  const bool sized = pthread_attr_init(&attributes) == 0;
  if (sized) pthread_attr_setstacksize(&attributes, HelperStack);
  // The helpers leave every signal to the threads that were there before them.
  StartWithoutSignals([&] {
    for (; done < count; done += share) {
      given[started] = {&work, done, std::min(count, done + share)};
      if (pthread_create(&helpers[started], sized ? &attributes : nullptr, RunPart,
                         &given[started]) != 0)
        break;  // the parts no helper took are done here
      ++started;
    }
  });
  if (sized) pthread_attr_destroy(&attributes);
  work(0, std::min(count, share));
  if (done < count) work(done, count);
  for (size_t i = 0; i < started; ++i) pthread_join(helpers[i], nullptr);
}

}  // namespace platform
