// The worker pool that a crowded map's redraw shares its work with: every task of a job runs
// once, what the tasks wrote is seen by the caller, jobs follow one another without a
// worker mixing them up, and a task's exception reaches the caller.
#include "starmap/worker_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolTest, EveryTaskOfEveryJobRunsOnceAndIsSeenByTheCaller) {
  for (unsigned threads : {1u, 2u, 5u}) {
    starmap::WorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    // Many short jobs in a row, of few and of many tasks, each writing its own slots; in
    // some the tasks take a while, so that the workers are still at them when the caller
    // runs out of tasks to take.
    for (int job = 0; job < 300; ++job) {
      const size_t tasks = job % 3 == 0 ? 1 : static_cast<size_t>(2 + job % 40);
      std::vector<int> runs(tasks, 0);
      pool.Run(tasks, [&](size_t i) {
        if (job % 10 == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
        runs[i] += job + 1;
      });
      for (size_t i = 0; i < tasks; ++i) ASSERT_EQ(runs[i], job + 1) << threads << " " << job;
    }
  }
}

TEST(WorkerPoolTest, TasksRunAtTheSameTime) {
  starmap::WorkerPool pool(3);
  // Each task waits for the other's start: only two threads at once get through.
  std::atomic<int> started{0};
  std::atomic<int> met{0};
  pool.Run(2, [&](size_t) {
    ++started;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    if (started == 2) ++met;
  });
  EXPECT_EQ(met, 2);
}

TEST(WorkerPoolTest, ATasksExceptionReachesTheCallerAfterTheOtherTasks) {
  starmap::WorkerPool pool(4);
  std::vector<int> runs(64, 0);
  EXPECT_THROW(pool.Run(runs.size(),
                        [&](size_t i) {
                          ++runs[i];
                          if (i == 17) throw std::runtime_error("task");
                        }),
               std::runtime_error);
  for (int r : runs) EXPECT_EQ(r, 1);
  // The pool goes on working.
  pool.Run(runs.size(), [&](size_t i) { ++runs[i]; });
  for (int r : runs) EXPECT_EQ(r, 2);
}

// Where no thread can be started (here the address space has no room for a thread's stack),
// the pool is still made and its jobs run, on the caller alone.
TEST(WorkerPoolTest, WithoutRoomForThreadsTheCallerRunsTheJobs) {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) GTEST_SKIP() << "no /proc";
  long pages = 0;
  ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
  std::fclose(statm);
  const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  constexpr rlim_t Room = 2 << 20;  // less than one thread's stack
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < used + Room)
    GTEST_SKIP() << "hard limit too low";
  std::vector<int> runs(64, 0);
  rlimit tight = saved;
  tight.rlim_cur = used + Room;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  // A thread may still start on the stack of one that ended earlier in this process.
  bool started = false;
  try {
    std::thread([] {}).join();
    started = true;
  } catch (const std::system_error&) {
  }
  if (started) {
    setrlimit(RLIMIT_AS, &saved);
    GTEST_SKIP() << "a thread starts all the same";
  }
  unsigned threads = 0;
  {
    starmap::WorkerPool pool(4);
    threads = pool.Threads();
    pool.Run(runs.size(), [&](size_t i) { ++runs[i]; });
  }
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_LT(threads, 4u);
  for (int r : runs) EXPECT_EQ(r, 1);
}

// A signal sent to the program is not handled by a worker: here the caller holds it back
// until the workers are idle, and it must then still reach the caller.
std::atomic<int> handledHere{0}, handledElsewhere{0};
pthread_t handlingThread;
TEST(WorkerPoolTest, SignalsSentToTheProgramAreLeftToTheOtherThreads) {
  struct sigaction action {
  }, previous{};
  action.sa_handler = [](int) {
    ++(pthread_equal(pthread_self(), handlingThread) ? handledHere : handledElsewhere);
  };
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  handlingThread = pthread_self();
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  {
    starmap::WorkerPool pool(4);
    pool.Run(8, [](size_t) {});
    pthread_sigmask(SIG_BLOCK, &usr1, &old);
    kill(getpid(), SIGUSR1);  // no thread but the workers could take it now
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);  // pending still: delivered here
  }
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(handledHere, 1);
  EXPECT_EQ(handledElsewhere, 0);
}

}  // namespace
