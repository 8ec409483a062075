#include "win/window_parts_win.h"

#include <commctrl.h>

#include <cwchar>

#include "program/app_info.h"
#include "resources/resource.h"
#include "support/module_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

IconHandle AppIcon(int metricX, int metricY) {
  return IconHandle(
      static_cast<HICON>(LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                    GetSystemMetrics(metricX), GetSystemMetrics(metricY), 0)));
}

void SetText(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = Widen(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

AppIcons LoadAppIcons() {
  return AppIcons{AppIcon(SM_CXICON, SM_CYICON), AppIcon(SM_CXSMICON, SM_CYSMICON)};
}

HWND CreateTopLevelWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, int clientWidth,
                          int clientHeight, void* owner, const AppIcons& icons) {
  RECT bounds{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&bounds, style, FALSE, exStyle);
  const HWND window =
      CreateWindowExW(exStyle, windowClass, Widen(kApplicationTitle).c_str(), style, CW_USEDEFAULT,
                      CW_USEDEFAULT, bounds.right - bounds.left, bounds.bottom - bounds.top,
                      nullptr, nullptr, ModuleInstance(), owner);
  if (!window) return nullptr;
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.large.get()));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small.get()));
  return window;
}

FontHandle CreateDesignFont(const window_design::FontDesign& design, int dpi) {
  LOGFONTW font{};
  // Negative: the character height, without the internal leading.
  font.lfHeight = MulDiv(-design.pixels, dpi, window_design::kDpi);
  font.lfWeight = design.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(font.lfFaceName, Widen(design.face).c_str(), LF_FACESIZE - 1);
  return FontHandle(CreateFontIndirectW(&font));
}

void AddReportColumns(HWND list, std::span<const window_design::ColumnDesign> columns, int dpi) {
  for (int index = 0; index < static_cast<int>(columns.size()); ++index) {
    const window_design::ColumnDesign& design = columns[index];
    std::wstring text = Widen(design.text);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = design.align == window_design::Align::Right ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = MulDiv(design.width, dpi, window_design::kDpi);
    column.pszText = text.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
  }
}

void FillReport(HWND list, const std::vector<std::vector<std::string>>& rows) {
  // Drawn once at the end, not once per row.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    const std::vector<std::string>& texts = rows[index];
    std::wstring first = Widen(texts.empty() ? std::string() : texts.front());
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = first.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int column = 1; column < static_cast<int>(texts.size()); ++column) {
      SetText(list, index, column, texts[column]);
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

std::optional<std::size_t> ChosenRow(HWND list) {
  const LRESULT index = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void ChooseRow(HWND list, std::size_t row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

void KeptFocus::Leave(HWND window) {
  const HWND focus = GetFocus();
  if (focus && IsChild(window, focus)) control_ = focus;
}

void KeptFocus::Return(HWND window, HWND first) const {
  const bool usable = control_ && IsChild(window, control_) && IsWindowVisible(control_) &&
                      IsWindowEnabled(control_);
  SetFocus(usable ? control_ : first);
}

}  // namespace kalvero
