#include "win/message_dialog_win.h"

#include <commctrl.h>

#include "support/utf16_win.h"

namespace kalvero {

namespace {

// comctl32 exports TaskDialogIndirect only in version 6, which the executable's manifest asks
// for; older systems and builds without the manifest have just the classic message box.
constexpr wchar_t kCommonControlsLibrary[] = L"comctl32.dll";
constexpr char kTaskDialogFunction[] = "TaskDialogIndirect";

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

TaskDialogIndirectFunction FindTaskDialog() {
  HMODULE library = GetModuleHandleW(kCommonControlsLibrary);
  // Loaded once and kept: the process needs it for as long as it shows dialogs.
  if (!library) library = LoadLibraryW(kCommonControlsLibrary);
  if (!library) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, kTaskDialogFunction)));
}

}  // namespace

void ShowWarning(const std::string& caption, const std::string& text) {
  if (!ShowWarningTaskDialog(caption, text)) ShowWarningMessageBox(caption, text);
}

bool ShowWarningTaskDialog(const std::string& caption, const std::string& text) {
  const TaskDialogIndirectFunction taskDialog = FindTaskDialog();
  if (!taskDialog) return false;
  const std::wstring title = Widen(caption);
  const std::wstring content = Widen(text);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = GetActiveWindow();
  // Escape, Alt+F4 and the close box answer like the one button, as in the classic box.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = content.c_str();
  config.nDefaultButton = IDOK;
  return SUCCEEDED(taskDialog(&config, nullptr, nullptr, nullptr));
}

void ShowWarningMessageBox(const std::string& caption, const std::string& text) {
  // A message box centres itself on the screen (the monitor of its owner).
  MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(caption).c_str(),
              MB_OK | MB_ICONWARNING);
}

}  // namespace kalvero
