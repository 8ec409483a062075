#include "win/dialogs_win.h"

#include <memory>

#include "program/app_info.h"
#include "program/error_text.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {
// The system's path limit, terminating null included: the size of the browser's buffers.
constexpr std::size_t kBrowserBufferSize = MAX_PATH;

struct BrowserContext {
  HWND owner = nullptr;
  std::wstring initialSelection;
};

struct PidlFree {
  void operator()(ITEMIDLIST* pidl) const { CoTaskMemFree(pidl); }
};

// Sets the process's error mode for as long as it lives, then puts the previous one back.
class ErrorModeScope {
 public:
  explicit ErrorModeScope(UINT mode) : previous_(SetErrorMode(mode)) {}
  ~ErrorModeScope() { SetErrorMode(previous_); }
  ErrorModeScope(const ErrorModeScope&) = delete;
  ErrorModeScope& operator=(const ErrorModeScope&) = delete;

 private:
  UINT previous_;
};

int CALLBACK BrowserCallback(HWND dialog, UINT message, LPARAM, LPARAM data) noexcept {
  if (message != BFFM_INITIALIZED) return 0;
  const auto& context = *reinterpret_cast<const BrowserContext*>(data);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT window{};
  if (GetMonitorInfoW(MonitorFromWindow(context.owner, MONITOR_DEFAULTTONEAREST), &monitor) &&
      GetWindowRect(dialog, &window)) {
    const POINT origin = CentredOrigin(window, monitor.rcMonitor);
    SetWindowPos(dialog, nullptr, origin.x, origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!context.initialSelection.empty()) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                 reinterpret_cast<LPARAM>(context.initialSelection.c_str()));
  }
  return 0;
}

}  // namespace

POINT CentredOrigin(const RECT& window, const RECT& area) {
  // C++ division rounds towards zero, also for a negative difference.
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  return POINT{area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2};
}

std::optional<std::string> BrowseForFolder(const FolderBrowserSettings& settings) {
  BrowserContext context{settings.owner, Widen(settings.initialSelection)};
  const std::wstring title = Widen(settings.title);
  wchar_t displayName[kBrowserBufferSize] = {};

  BROWSEINFOW info{};
  info.hwndOwner = settings.owner;
  info.pidlRoot = settings.root;
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = settings.flags;
  info.lpfn = BrowserCallback;
  info.lParam = reinterpret_cast<LPARAM>(&context);

  std::unique_ptr<ITEMIDLIST, PidlFree> chosen;
  {
    // A drive without a medium must not bring up the system's "insert a disk" box.
    const ErrorModeScope errorMode(SEM_FAILCRITICALERRORS);
    chosen.reset(SHBrowseForFolderW(&info));
  }
  if (!chosen) return std::nullopt;
  wchar_t path[kBrowserBufferSize] = {};
  // Only file-system folders can be confirmed; anything else counts as no choice.
  if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
  return Narrow(path);
}

void ShowErrorBox(const std::string& message, const ErrorBoxSink& sink) {
  const std::string text = ErrorBoxText(message);
  if (sink) {
    sink(text);
    return;
  }
  MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(kApplicationTitle).c_str(),
              MB_OK | MB_ICONERROR);
}

}  // namespace kalvero
