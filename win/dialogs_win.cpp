#include "win/dialogs_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <filesystem>
#include <memory>
#include <vector>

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

BOOL CALLBACK FindTree(HWND child, LPARAM found) {
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (std::wstring(name) != WC_TREEVIEWW) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t text[kBrowserBufferSize] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = static_cast<int>(kBrowserBufferSize);
  if (!TreeView_GetItem(tree, &data)) return {};
  return text;
}

// The shell's name of a file system folder (with its separator when it is a drive's root), or of
// the item `special` names; empty when the shell has none.
std::wstring DisplayName(const std::filesystem::path& folder) {
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(folder.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) return {};
  return info.szDisplayName;
}
std::wstring DisplayName(int special) {
  ITEMIDLIST* pidl = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, special, &pidl))) return {};
  const std::unique_ptr<ITEMIDLIST, PidlFree> owned(pidl);
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof info,
                      SHGFI_PIDL | SHGFI_DISPLAYNAME)) {
    return {};
  }
  return info.szDisplayName;
}

// The names the browser's tree shows on the way from the desktop to a folder on a drive: the
// computer, the drive, each folder down to it.
std::vector<std::wstring> TreePath(const std::wstring& folderText) {
  std::filesystem::path folder(folderText);
  if (!folder.has_root_name() || !folder.has_root_directory()) return {};
  std::vector<std::wstring> names{DisplayName(CSIDL_DRIVES)};
  std::filesystem::path step = folder.root_path();
  names.push_back(DisplayName(step));
  for (const std::filesystem::path& part : folder.relative_path()) {
    if (part.empty()) continue;  // the trailing separator
    step /= part;
    names.push_back(DisplayName(step));
  }
  for (const std::wstring& name : names) {
    if (name.empty()) return {};
  }
  return names;
}

}  // namespace

bool SelectInBrowserTree(HWND browser, const std::string& folderText) {
  HWND tree = nullptr;
  EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
  if (!tree) return false;
  const std::vector<std::wstring> names = TreePath(Widen(folderText));
  if (names.empty()) return false;
  HTREEITEM item = TreeView_GetRoot(tree);
  for (const std::wstring& name : names) {
    if (!item) return false;
    TreeView_Expand(tree, item, TVE_EXPAND);
    HTREEITEM child = TreeView_GetChild(tree, item);
    while (child && CompareStringOrdinal(ItemText(tree, child).c_str(), -1, name.c_str(), -1,
                                         TRUE) != CSTR_EQUAL) {
      child = TreeView_GetNextSibling(tree, child);
    }
    item = child;
  }
  if (!item) return false;
  TreeView_SelectItem(tree, item);
  // The folder's parent at the top of the tree, the folder under it: scrolled once the browser
  // has laid its tree out (its scroll bars then take room from the rows), so neither hides the
  // chosen folder.
  const HTREEITEM parent = TreeView_GetParent(tree, item);
  PostMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE,
               reinterpret_cast<LPARAM>(parent ? parent : item));
  return true;
}

namespace {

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
  if (!context.initialSelection.empty() &&
      !SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                    reinterpret_cast<LPARAM>(context.initialSelection.c_str()))) {
    try {
      SelectInBrowserTree(dialog, Narrow(context.initialSelection));
    } catch (...) {
      // The browser opens all the same, on whatever it selected.
    }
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
