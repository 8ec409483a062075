// Test doubles for the label job's interfaces, with the shared ones (the window's thread, the
// pass's side, the printer). They write what happens into one shared log, so a test can check the
// order of events across them.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/claim.h"
#include "monitor/open_writers.h"
#include "monitor/pass_request.h"
#include "monitor/status.h"
#include "tests/doubles/dispatcher.h"
#include "tests/doubles/event_log.h"
#include "tests/doubles/pass_side.h"
#include "tests/doubles/ui_thread.h"

namespace kalvero::testing {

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
  FakeUiThread window;
  FakePassSide ui{window, log};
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
