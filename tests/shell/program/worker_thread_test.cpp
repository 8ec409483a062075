#include "program/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "support/stop_wait.h"
#include "tests/patience.h"

namespace kalvero {
namespace {

using Clock = std::chrono::steady_clock;
using testing::kPatience;

bool Arrives(std::future<void>& event) {
  return event.wait_for(kPatience) == std::future_status::ready;
}

TEST(WorkerThread, RunsTasksInTheOrderGivenOneAtATime) {
  constexpr int kTasks = 50;
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  std::promise<void> last;
  std::future<void> lastRan = last.get_future();
  WorkerThread worker;

  for (int i = 0; i < kTasks; ++i) {
    worker.Post([&, i](std::stop_token) {
      const int now = ++running;
      if (now > mostAtOnce) mostAtOnce = now;
      {
        const std::lock_guard lock(mutex);
        order.push_back(i);
      }
      --running;
      if (i == kTasks - 1) last.set_value();
    });
  }

  ASSERT_TRUE(Arrives(lastRan));
  std::vector<int> expected;
  for (int i = 0; i < kTasks; ++i) expected.push_back(i);
  const std::lock_guard lock(mutex);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(mostAtOnce, 1);
}

// Stop asks the running task through its token and waits for it; the tasks behind it and those
// given afterwards never run.
TEST(WorkerThread, StopEndsTheRunningTaskAndDropsTheRest) {
  std::promise<void> started;
  std::future<void> hasStarted = started.get_future();
  std::atomic<bool> sawStop{false};
  std::atomic<int> othersRan{0};
  WorkerThread worker;

  worker.Post([&](std::stop_token stop) {
    started.set_value();
    WaitUnlessStopped(std::chrono::duration_cast<std::chrono::milliseconds>(2 * kPatience), stop);
    sawStop = stop.stop_requested();
  });
  worker.Post([&](std::stop_token) { ++othersRan; });
  ASSERT_TRUE(Arrives(hasStarted));

  const auto start = Clock::now();
  worker.Stop();
  EXPECT_LT(Clock::now() - start, kPatience);
  EXPECT_TRUE(sawStop);

  worker.Post([&](std::stop_token) { ++othersRan; });
  worker.Stop();  // again: nothing more to do
  EXPECT_EQ(othersRan, 0);
}

TEST(WorkerThread, ATaskThatThrowsDoesNotEndTheWorker) {
  std::promise<void> after;
  std::future<void> afterRan = after.get_future();
  WorkerThread worker;

  worker.Post([](std::stop_token) { throw std::runtime_error("a task that fails"); });
  worker.Post([](std::stop_token) { throw 42; });
  worker.Post([&](std::stop_token) { after.set_value(); });

  EXPECT_TRUE(Arrives(afterRan));
}

TEST(WorkerThread, IsIdleOnlyWithNothingRunningOrQueued) {
  std::promise<void> started;
  std::future<void> hasStarted = started.get_future();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  WorkerThread worker;
  EXPECT_TRUE(worker.Idle());

  worker.Post([&](std::stop_token) {
    started.set_value();
    released.wait();
  });
  worker.Post([](std::stop_token) {});
  ASSERT_TRUE(Arrives(hasStarted));
  EXPECT_FALSE(worker.Idle());

  release.set_value();
  // Nothing tells when the worker is back to waiting: look again until the patience runs out.
  const auto end = Clock::now() + kPatience;
  while (!worker.Idle() && Clock::now() < end) WaitUnlessStopped(kStopSlice, {});
  EXPECT_TRUE(worker.Idle());
}

}  // namespace
}  // namespace kalvero
