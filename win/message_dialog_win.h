// The standard warning dialog: caption "Warning", the warning icon, the text and one "OK" button,
// which is the default; modal to the active window. A task dialog where the common controls
// (version 6) provide one, the classic message box centred on the screen otherwise.
#pragma once

#include <windows.h>

#include <string>

namespace kalvero {

// The caption of every warning (the platform's own word, not the application title). Outside
// tools find the open warning by this title.
inline constexpr char kWarningCaption[] = "Warning";

// Shows the warning with `text` (UTF-8) and returns when the user has closed it.
void ShowWarning(const std::string& text);

// The two forms ShowWarning chooses from. The task dialog is looked up in comctl32 at run time,
// so the program still starts where there is none; false when it could not be shown.
bool ShowWarningTaskDialog(const std::string& text);
void ShowWarningMessageBox(const std::string& text);

}  // namespace kalvero
