#include "monitor/dispatch_wait.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "monitor/dispatch_reasons.h"

namespace kalvero {

WorkOutcome RunWhileEventsRun(UiThread& ui, const DispatchDeadlines& deadlines, DispatchWork work) {
  using Clock = std::chrono::steady_clock;
  // Declared before the worker so they outlive it: the worker is joined before they go.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  DispatchResult result;

  std::jthread worker([&](std::stop_token stop) {
    DispatchResult returned;
    try {
      returned = work(stop);
    } catch (const std::exception& error) {
      returned = {DispatchOutcome::Failed, std::string(kReasonDispatchFault) + error.what()};
    } catch (...) {
      returned = {DispatchOutcome::Failed, kReasonUnknownDispatchFault};
    }
    {
      const std::lock_guard lock(mutex);
      result = std::move(returned);
      done = true;
    }
    finished.notify_one();
  });

  const auto isDone = [&] { return done; };
  Clock::time_point deadline = Clock::now() + deadlines.copyTimeout;
  bool endSeen = false;
  WorkEnd end = WorkEnd::Finished;
  for (;;) {
    {
      std::unique_lock lock(mutex);
      if (finished.wait_for(lock, deadlines.eventSlice, isDone)) break;
    }
    ui.ProcessMessages();
    if (end != WorkEnd::Finished) continue;  // already asked to stop: only its return is awaited
    const Clock::time_point now = Clock::now();
    if (ui.Terminated() && !endSeen) {
      endSeen = true;
      deadline = std::min(deadline, now + deadlines.endGrace);
    }
    if (now < deadline) continue;
    {
      // Work that ended while the events ran (a modal dialog can hold them for minutes) is
      // judged by what it returned, not by the clock.
      const std::lock_guard lock(mutex);
      if (done) break;
    }
    end = endSeen ? WorkEnd::EndGraceOver : WorkEnd::TimedOut;
    worker.request_stop();
  }
  worker.join();
  return {end, std::move(result)};
}

}  // namespace kalvero
