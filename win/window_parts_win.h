// What the program's top-level windows (the main window and "Etiqueta") make alike: the
// application's icons, a window sized by its client area, the design's fonts at the screen's dots
// per inch, their report-style lists (the columns of the design, the rows' texts, the row chosen)
// and the keyboard focus they keep while another window is active.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "program/window_design.h"
#include "support/handle_win.h"

namespace kalvero {

// The application's icon at the sizes a window shows: Alt+Tab's and the title bar's.
struct AppIcons {
  IconHandle large;
  IconHandle small;
};
AppIcons LoadAppIcons();

// A top-level window of `windowClass` (registered with WindowProcedure::Of for the type of
// `owner`), hidden, where Windows puts a new window, its client area `clientWidth` × `clientHeight`
// pixels, titled with the application's title and showing `icons`. Null when Windows refuses it.
HWND CreateTopLevelWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, int clientWidth,
                          int clientHeight, void* owner, const AppIcons& icons);

// A font of the window's design at `dpi` (its sizes are given at window_design::kDpi).
FontHandle CreateDesignFont(const window_design::FontDesign& design, int dpi);

// A report-style list's columns, as the design gives them, at `dpi`.
void AddReportColumns(HWND list, std::span<const window_design::ColumnDesign> columns, int dpi);
// Replaces every row of a report-style list; each row's texts in the columns' order.
void FillReport(HWND list, const std::vector<std::vector<std::string>>& rows);
// The row chosen (selected), if any.
std::optional<std::size_t> ChosenRow(HWND list);
// Chooses a row as a click would (selected and focused), quietly.
void ChooseRow(HWND list, std::size_t row);

// The control of a window that had the keyboard focus when the window was last deactivated: it gets
// the focus back when the window is active again (WM_ACTIVATE), or `first` when it is gone, hidden
// or switched off.
class KeptFocus {
 public:
  void Keep(HWND control) { control_ = control; }
  // The window goes inactive: the focus, if it is in `window`, is kept.
  void Leave(HWND window);
  // The window is active again.
  void Return(HWND window, HWND first) const;

 private:
  HWND control_ = nullptr;
};

}  // namespace kalvero
