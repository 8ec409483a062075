// Test doubles for the monitor's platform interfaces. They write what happens into one shared
// log, so a test can check the order of events across them.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/claim.h"
#include "monitor/open_writers.h"
#include "monitor/pass_request.h"
#include "monitor/pass_side.h"
#include "monitor/status.h"
#include "printers/dispatcher.h"

namespace kalvero::testing {

using EventLog = std::vector<std::string>;

// The window's thread as a single-threaded test's pass sees it: a task shown runs at once, unless
// the test holds them back to run them itself; a pause is only logged.
class FakePassSide final : public PassSide {
 public:
  explicit FakePassSide(EventLog& log) : log_(log) {}
  void Pause(std::chrono::milliseconds duration) override {
    log_.push_back("pause " + std::to_string(duration.count()));
    if (onPause) onPause();
  }
  void Show(std::function<void()> task) override {
    if (holdPosts) {
      held.push_back(std::move(task));
    } else {
      task();
    }
  }
  void RunHeld() {
    std::vector<std::function<void()>> tasks;
    tasks.swap(held);
    for (auto& task : tasks) task();
  }
  std::function<void()> onPause;
  bool holdPosts = false;
  std::vector<std::function<void()>> held;

 private:
  EventLog& log_;
};

class FakeView final : public StatusView {
 public:
  explicit FakeView(EventLog& log) : log_(log) {}
  void ShowStatusText(const std::string& value) override {
    text = value;
    log_.push_back("status " + value);
  }
  void RepaintNow() override { log_.push_back("repaint"); }
  std::string text = "DORMINDO";

 private:
  EventLog& log_;
};

class FakeTimer final : public MonitorTimer {
 public:
  explicit FakeTimer(EventLog& log) : log_(log) {}
  void SetEnabled(bool on) override {
    log_.push_back(on ? "timer on" : "timer off");
    if (on && failOnEnable) throw std::runtime_error("Not enough timers available");
    enabled = on;
  }
  bool enabled = true;
  bool failOnEnable = false;

 private:
  EventLog& log_;
};

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Records the bytes of every file it is given, and answers with a chosen outcome. Called on the
// dispatch runner's thread while the pass waits for it.
class FakeDispatcher final : public Dispatcher {
 public:
  explicit FakeDispatcher(EventLog& log) : log_(log) {}
  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token,
                          const Deadline&) override {
    log_.push_back("dispatch");
    sent.push_back(ReadFile(file));
    if (duringDispatch) duringDispatch();
    return {outcome, reason};
  }
  DispatchOutcome outcome = DispatchOutcome::Printed;
  std::string reason;
  std::function<void()> duringDispatch;
  std::vector<std::string> sent;

 private:
  EventLog& log_;
};

// A dispatcher the test owns, handed to a pass without giving it away: the test outlives the pass.
inline std::shared_ptr<Dispatcher> Borrowed(Dispatcher& dispatcher) {
  return std::shared_ptr<Dispatcher>(std::shared_ptr<Dispatcher>(), &dispatcher);
}

// The system's check of a label's writers, and a writer a test pretends.
class FakeWriterCheck final : public WriterCheck {
 public:
  bool IsOpenForWriting(const std::filesystem::path& file) override {
    return beingWritten || SystemWriterCheck().IsOpenForWriting(file);
  }
  bool beingWritten = false;
};

// This process and the others of "this computer", as a test sets them.
class FakeProcessTable final : public ProcessTable {
 public:
  ClaimOwner Self() override { return self; }
  bool IsRunning(std::uint64_t pid, std::uint64_t start) override {
    for (const ClaimOwner& process : running) {
      if (process.pid == pid && process.start == start) return true;
    }
    return false;
  }
  ClaimOwner self{"CAIXA-01", 4242, 1000, "a1b2c3d4e5f60718"};
  std::vector<ClaimOwner> running;
};

// What a label job runs against in a test, every double writing into one log.
struct LabelJobDoubles {
  EventLog log;
  FakeView view{log};
  FakePassSide ui{log};
  FakeDispatcher dispatcher{log};
  StatusIndicator status{view, ui};
  FakeProcessTable processes;
  FakeWriterCheck writers;
  // A pass over `folder` with this dispatcher.
  PassRequest PassOver(std::string folder) {
    return PassRequest{std::move(folder), Borrowed(dispatcher), {}};
  }
};

}  // namespace kalvero::testing
