// A pass's side of the window for a test that runs the pass on its own thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "monitor/pass_side.h"
#include "tests/doubles/event_log.h"
#include "tests/doubles/ui_thread.h"

namespace kalvero::testing {

// What the pass shows goes into the window's queue, as it does in the program. A pause is only
// logged ("pause 1000"); while the pass pauses, the window's thread catches up with what was
// shown (it would in the program: the pause is there so the operator can read it), unless the
// test holds the window back to pump it itself.
class FakePassSide final : public PassSide {
 public:
  FakePassSide(FakeUiThread& window, EventLog& log) : window_(window), log_(log) {}
  void Show(std::function<void()> task) override { window_.Post(std::move(task)); }
  void Pause(std::chrono::milliseconds duration) override {
    if (!windowHeld) window_.RunAllPosted();
    log_.push_back("pause " + std::to_string(duration.count()));
    if (onPause) onPause();
  }
  // Runs on the pass's thread during each pause, after the window caught up.
  std::function<void()> onPause;
  bool windowHeld = false;

 private:
  FakeUiThread& window_;
  EventLog& log_;
};

}  // namespace kalvero::testing
