// The standard warning dialog: its caption, the warning icon, the text and one "OK" button, which
// is the default; modal to the active window. A task dialog where the common controls (version 6)
// provide one, the classic message box centred on the screen otherwise.
#pragma once

#include <windows.h>

#include <string>

namespace kalvero {

// The caption of a second copy's warning, the platform's own word as the program always showed it
// (its own warnings say kTituloAviso). Outside tools find that warning by this title.
inline constexpr char kWarningCaption[] = "Warning";

// Shows the warning with `caption` and `text` (UTF-8) and returns when the user has closed it.
void ShowWarning(const std::string& caption, const std::string& text);

// The two forms ShowWarning chooses from. The task dialog is looked up in comctl32 at run time,
// so the program still starts where there is none; false when it could not be shown.
bool ShowWarningTaskDialog(const std::string& caption, const std::string& text);
void ShowWarningMessageBox(const std::string& caption, const std::string& text);

}  // namespace kalvero
