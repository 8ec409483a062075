// The one window procedure of the program's own windows (the main window, the tray icon's hidden
// window, the message-only windows): each window belongs to the object passed as
// CreateWindowExW's last argument, which gets every message from WM_NCCREATE to WM_NCDESTROY.
#pragma once

#include <windows.h>

namespace kalvero {

struct WindowProcedure {
  // T declares `friend struct WindowProcedure;` and
  //   LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) get the system's answer. No exception crosses
  // into the system: a message whose handler throws gets the system's answer too.
  template <class T>
  static LRESULT CALLBACK Of(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!owner) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result;
    try {
      result = owner->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
      result = DefWindowProcW(window, message, wParam, lParam);
    }
    // The object may go before a later window of the same handle value would reach it.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return result;
  }
};

}  // namespace kalvero
