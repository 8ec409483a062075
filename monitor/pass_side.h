// The window's thread as a pass sees it from the pass's worker: what the pass has the window
// show, and the pauses it makes between statuses.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <utility>

#include "support/stop_wait.h"
#include "support/ui_thread.h"

namespace kalvero {

class PassSide {
 public:
  virtual ~PassSide() = default;
  // Has `task` run on the window's thread, later, after what was asked before it. Returns at
  // once: the window's thread never waits for the pass, nor the pass for it.
  virtual void Show(std::function<void()> task) = 0;
  // Holds the pass for `duration`; ends early once the program is asked to end.
  virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// A pass's side over a window's event loop: shown through its queue, paused until `end`.
class LoopPassSide final : public PassSide {
 public:
  LoopPassSide(UiThread& window, std::stop_token end) : window_(window), end_(std::move(end)) {}
  void Show(std::function<void()> task) override { window_.Post(std::move(task)); }
  void Pause(std::chrono::milliseconds duration) override { WaitUnlessStopped(duration, end_); }

 private:
  UiThread& window_;
  std::stop_token end_;
};

}  // namespace kalvero
