// A few threads kept for as long as a map is shown, so that a redraw of a crowded map shares
// its work without starting a thread at every key.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace starmap {

class WorkerPool {
 public:
  // Threads in all, the caller of Run among them: Threads - 1 are started (none for 0 or 1).
  explicit WorkerPool(unsigned threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
  // Runs Task(0) to Task(Tasks - 1), each once, on the pool's threads and the caller's, and
  // returns when all have run; what they wrote is then visible to the caller. The first
  // exception a task throws is thrown here once all have ended.
  void Run(size_t tasks, const std::function<void(size_t)>& task);

 private:
  void Serve(const std::stop_token& stop);
  void Work();

  std::mutex mutex_;
  std::condition_variable_any wake_;  // a job was handed over, or the pool stops
  std::condition_variable done_;      // the last task ended, or a worker left a job
  uint64_t job_ = 0;                  // counts the jobs handed over
  const std::function<void(size_t)>* task_ = nullptr;
  size_t tasks_ = 0;
  std::atomic<size_t> next_{0};  // the next task to take
  size_t finished_ = 0;          // tasks of the job that have ended
  size_t joined_ = 0;            // workers taking tasks of the job
  std::exception_ptr failure_;
  std::vector<std::jthread> workers_;  // last: started when the rest is ready, stopped first
};

}  // namespace starmap
