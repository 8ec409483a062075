// A test step that may hang when the code under test regresses: it runs on a thread of its own,
// and the test waits for it only so long, so a hang fails the test instead of holding the run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kalvero::testing {

// True when `work` ended within `patience`. A thread that did not is left behind, stuck where it
// hangs; the test program ends with it.
inline bool FinishesWithin(std::chrono::milliseconds patience, std::function<void()> work) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  const auto shared = std::make_shared<Shared>();
  std::thread worker([shared, work = std::move(work)] {
    work();
    {
      const std::lock_guard lock(shared->mutex);
      shared->done = true;
    }
    shared->ended.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  const bool done = shared->ended.wait_for(lock, patience, [&] { return shared->done; });
  lock.unlock();
  if (done) {
    worker.join();
  } else {
    worker.detach();
  }
  return done;
}

}  // namespace kalvero::testing
