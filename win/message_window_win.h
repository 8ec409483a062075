// A message-only window: a target for timer and posted messages that arrive through whatever
// message loop the user-interface thread runs (the program's loop, a status pause's event
// pumping, a modal dialog's loop), without touching the main window.
#pragma once

#include <windows.h>

#include <functional>

#include "support/handle_win.h"

namespace kalvero {

class MessageWindow {
 public:
  // Receives WM_TIMER and the messages from WM_APP on. What it throws is dropped at the window
  // procedure, which no exception may cross: a handler that can fail reports it itself.
  using Handler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

  // Made on the calling thread, which then receives its messages. Throws std::system_error when
  // Windows refuses the window.
  explicit MessageWindow(Handler handler);
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND Get() const { return window_.get(); }

 private:
  friend struct WindowProcedure;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Handler handler_;
  WindowHandle window_;
};

}  // namespace kalvero
