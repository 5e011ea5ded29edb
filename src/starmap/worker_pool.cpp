// The worker pool: workers sleep until a job is handed over and take its tasks one at a
// time together with the caller. A job is done when its tasks are: a worker that wakes
// late finds nothing left, so a busy machine delays a job only by the tasks themselves.
#include "starmap/worker_pool.h"

#include <new>
#include <system_error>

#include "platform/worker_signals.h"

namespace starmap {

WorkerPool::WorkerPool(unsigned threads) {
  // Signals sent to the program stay with the threads that handled them so far.
  platform::StartWithoutSignals([&] {
    try {
      for (unsigned i = 1; i < threads; ++i)
        workers_.emplace_back([this](const std::stop_token& stop) { Serve(stop); });
    } catch (const std::system_error&) {
      // No more threads to be had (a limit on memory or on processes): the workers started
      // so far and the caller share the jobs, or the caller runs them alone.
    } catch (const std::bad_alloc&) {
    }
  });
}

void WorkerPool::Run(size_t tasks, const std::function<void(size_t)>& task) {
  if (workers_.empty() || tasks <= 1) {
    for (size_t i = 0; i < tasks; ++i) task(i);
    return;
  }
  {
    std::unique_lock lock(mutex_);
    // A worker that joined the last job late may still be taking its (none) next task.
    done_.wait(lock, [this] { return joined_ == 0; });
    task_ = &task;
    tasks_ = tasks;
    next_.store(0, std::memory_order_relaxed);
    finished_ = 0;
    failure_ = nullptr;
    ++job_;
  }
  wake_.notify_all();
  Work();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return finished_ == tasks_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerPool::Serve(const std::stop_token& stop) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [&] { return job_ != seen; })) return;
      seen = job_;
      ++joined_;
    }
    Work();
    {
      const std::lock_guard lock(mutex_);
      --joined_;
    }
    done_.notify_one();
  }
}

void WorkerPool::Work() {
  // Task and Tasks stay as they are while a thread that joined the job takes its tasks.
  for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < tasks_;) {
    std::exception_ptr failure;
    try {
      (*task_)(i);
    } catch (...) {
      failure = std::current_exception();
    }
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      if (failure && !failure_) failure_ = failure;
      last = ++finished_ == tasks_;
    }
    if (last) done_.notify_one();
  }
}

}  // namespace starmap
