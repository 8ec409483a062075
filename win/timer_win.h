// A window timer: WM_TIMER with this id reaches the owner window every interval while enabled.
#pragma once

#include <windows.h>

#include "support/ui_thread.h"

namespace kalvero {

// What the program reports when Windows has no timer left for it.
inline constexpr char kNoTimerMessage[] = "Not enough timers available";

class WindowTimer final : public MonitorTimer {
 public:
  WindowTimer(HWND owner, UINT_PTR id, std::chrono::milliseconds interval)
      : owner_(owner), id_(id), interval_(interval) {}
  ~WindowTimer() override;
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;

  // A timer that could not be had still counts as switched on, so nothing switches it on again.
  void SetEnabled(bool enabled) override;
  bool Enabled() const { return enabled_; }
  UINT_PTR Id() const { return id_; }

 private:
  HWND owner_;
  UINT_PTR id_;
  std::chrono::milliseconds interval_;
  bool enabled_ = false;
};

}  // namespace kalvero
