/*
 * Builds the final text first, then hands that same text either to the installed handler or, when
 * none is set, to a modal Windows box.
 */
#include "shell/dialogs_win.h"

#include "shell/app_info.h"
#include "shell/error_text.h"
#include "shell/utf16_win.h"

namespace kalvero {

namespace {
std::function<void(const std::string&)>& ErrorBoxHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}
}  // namespace

void SetErrorBoxHandler(std::function<void(const std::string& text)> handler) {
  ErrorBoxHandler() = std::move(handler);
}

void ShowErrorBox(const std::string& message) {
  const std::string text = ErrorBoxText(message);
  if (const auto& handler = ErrorBoxHandler()) {
    handler(text);
    return;
  }
  // GetActiveWindow sees only this thread's windows; when it gives null, the box has no owner.
  MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(kApplicationTitle).c_str(),
              MB_OK | MB_ICONERROR);
}

}  // namespace kalvero
