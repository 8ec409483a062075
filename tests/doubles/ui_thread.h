// The window's thread as a test drives it: the test's own thread, with the event loop's queue.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/ui_thread.h"
#include "tests/doubles/event_log.h"

namespace kalvero::testing {

// Behaves as the shells' loops do: a task posted, from any thread, waits in the queue and runs
// later, in order, only when the test pumps (RunPosted, or ProcessMessages, which runs them as the
// loop's wake-up message would); what a task throws stops at the loop, as nothing may cross a
// window procedure, and is kept in `thrown` for the test to look at.
class FakeUiThread final : public ProgramLoop {
 public:
  FakeUiThread() = default;
  // Writes "events" (the waiting events handled) and "end requested" into `log`.
  explicit FakeUiThread(EventLog& log) : log_(&log) {}
  explicit FakeUiThread(std::function<void()> whenProcessingMessages)
      : duringProcessMessages(std::move(whenProcessingMessages)) {}

  void Post(std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  bool HasPosted() {
    const std::lock_guard lock(mutex_);
    return !posted_.empty();
  }
  void RunPosted() override { RunAllPosted(); }
  // Runs the tasks posted so far, and those they post; false when there were none.
  bool RunAllPosted() {
    bool ran = false;
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (posted_.empty()) return ran;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      ran = true;
      try {
        task();
      } catch (const std::exception& error) {
        thrown.push_back(error.what());
      } catch (...) {
        thrown.push_back("(not a std::exception)");
      }
    }
  }

  void ProcessMessages() override {
    ++processed;
    if (log_) log_->push_back("events");
    if (duringProcessMessages) duringProcessMessages();
    RunAllPosted();
    // A request to end met here marks the loop, as the real loop does.
    if (endRequested) terminated = true;
  }
  bool Terminated() const override { return terminated; }
  void Terminate() override {
    if (log_) log_->push_back("end requested");
    endRequested = true;
  }

  // How often the waiting events were handled, and what handling them does besides running the
  // posted tasks (a Win32 test pumps this thread's real window messages there).
  int processed = 0;
  std::function<void()> duringProcessMessages;
  bool endRequested = false;
  bool terminated = false;
  // What the tasks run so far threw, in order.
  std::vector<std::string> thrown;

 private:
  EventLog* log_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace kalvero::testing
