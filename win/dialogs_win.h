// The program's standard dialogs.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "program/error_boundary.h"

namespace kalvero {

// Where the text of an error box goes instead of the modal box: what a test brings to see the
// errors a component reports. Empty: the real box.
using ErrorBoxSink = std::function<void(const std::string& text)>;

// Shows `message` (full stop rule applied) with the application title, an error icon and OK; or
// hands that text to `sink` when there is one.
void ShowErrorBox(const std::string& message, const ErrorBoxSink& sink = {});

// What the shell's folder browser is opened with.
struct FolderBrowserSettings {
  std::string title;                 // instruction above the folder tree (UTF-8)
  UINT flags = 0;                    // BIF_* flags
  PCIDLIST_ABSOLUTE root = nullptr;  // null: the whole shell namespace, from the desktop
  std::string initialSelection;      // folder preselected by path; empty: none
  HWND owner = nullptr;              // disabled while the browser is open
};

// Selects `folder` (UTF-8, a folder on a drive) in an open folder browser by the names its tree
// shows on the way from the desktop: the computer, the drive, each folder. False when the tree
// has no such way. Wine's BFFM_SETSELECTION stops short of the folder when the shell's item of a
// folder on the way no longer matches the one its tree listed (the demo's Unix drive: the
// browser opened on "(Z:)"); the names still match, and BrowseForFolder then selects so.
bool SelectInBrowserTree(HWND browser, const std::string& folder);

// Opens a folder browser and waits for the user: the chosen folder's path (UTF-8), or nothing
// when the user cancels.
using FolderBrowser = std::function<std::optional<std::string>(const FolderBrowserSettings&)>;

// The shell's folder browser (SHBrowseForFolderW), modal to its owner. Centred on the monitor
// nearest the owner, then the initial selection is made. Critical-error boxes of the system (a
// drive without a medium) are off while it is open. OLE must already be initialised on the
// calling thread, single-threaded.
std::optional<std::string> BrowseForFolder(const FolderBrowserSettings& settings);

// Where a window of `window`'s size goes to be centred on `area`: half the difference of the sizes,
// rounded towards zero, also when the window is larger than the area.
POINT CentredOrigin(const RECT& window, const RECT& area);

// The program's error boundary for every Win32 window procedure and callback: runs `action` and
// shows any error it raises in the standard error box (or `sink`); the program carries on.
template <typename Action>
void Guarded(const ErrorBoxSink& sink, Action&& action) noexcept {
  ShowingErrors([&sink](const std::string& message) { ShowErrorBox(message, sink); },
                std::forward<Action>(action));
}

}  // namespace kalvero
