// Work split over a few threads.
#include "platform/parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/worker_signals.h"

namespace platform {

void InParallel(size_t count, size_t minimumPart, const std::function<void(size_t, size_t)>& work) {
  // Four: the machine is shared, and the kernel's page filling gains little beyond.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t parts =
      std::clamp<size_t>(count / std::max<size_t>(minimumPart, 1), 1, std::min<size_t>(4, cores));
  const size_t share = (count + parts - 1) / parts;
  std::vector<std::thread> helpers;
  size_t done = share;  // the calling thread takes the first part
  // The helpers leave every signal to the threads that were there before them.
  StartWithoutSignals([&] {
    try {
      for (; done < count; done += share)
        helpers.emplace_back(work, done, std::min(count, done + share));
    } catch (const std::system_error&) {
      // The parts no helper took are done here.
    }
  });
  work(0, std::min(count, share));
  if (done < count) work(done, count);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace platform
