#include "win/message_window_win.h"

#include <system_error>

#include "win/window_proc_win.h"

namespace kalvero {

namespace {
constexpr wchar_t kClassName[] = L"kalveroMessageWindow";
}  // namespace

MessageWindow::MessageWindow(Handler handler) : handler_(std::move(handler)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &WindowProcedure::Of<MessageWindow>;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  // Registered by the first instance; the later ones find it there.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "RegisterClassExW");
  }
  window_.reset(
      CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
  if (!window_) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "CreateWindowExW");
  }
}

LRESULT MessageWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER || message >= WM_APP) {
    try {
      if (handler_) handler_(message, wParam, lParam);
    } catch (...) {
      // Nothing may cross the window procedure; see Handler.
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kalvero
