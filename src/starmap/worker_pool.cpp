// The worker pool: workers sleep until a job is handed over, take its tasks one at a time
// together with the caller, and report when they are through.
#include "starmap/worker_pool.h"

namespace starmap {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i)
    workers_.emplace_back([this](const std::stop_token& stop) { Serve(stop); });
}

void WorkerPool::Run(size_t tasks, const std::function<void(size_t)>& task) {
  if (workers_.empty() || tasks <= 1) {
    for (size_t i = 0; i < tasks; ++i) task(i);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    task_ = &task;
    tasks_ = tasks;
    next_.store(0, std::memory_order_relaxed);
    working_ = workers_.size();
    failure_ = nullptr;
    ++job_;
  }
  wake_.notify_all();
  Work();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return working_ == 0; });
  task_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerPool::Serve(const std::stop_token& stop) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [&] { return job_ != seen; })) return;
      seen = job_;
    }
    Work();
    const std::lock_guard lock(mutex_);
    if (--working_ == 0) done_.notify_one();
  }
}

void WorkerPool::Work() {
  // Task and Tasks stay as they are until every worker is through this job.
  for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < tasks_;) {
    try {
      (*task_)(i);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
}

}  // namespace starmap
