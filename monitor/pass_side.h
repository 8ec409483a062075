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

// A pass's side whose pauses end early once `end` is requested: the program's end.
class StoppablePassSide : public PassSide {
 public:
  explicit StoppablePassSide(std::stop_token end) : end_(std::move(end)) {}
  void Pause(std::chrono::milliseconds duration) final { WaitUnlessStopped(duration, end_); }

 private:
  std::stop_token end_;
};

// A pass's side over a window's event loop: shown through its queue.
class LoopPassSide final : public StoppablePassSide {
 public:
  LoopPassSide(UiThread& window, std::stop_token end)
      : StoppablePassSide(std::move(end)), window_(window) {}
  void Show(std::function<void()> task) override { window_.Post(std::move(task)); }

 private:
  UiThread& window_;
};

}  // namespace kalvero
