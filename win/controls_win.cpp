#include "win/controls_win.h"

#include <windowsx.h>

#include <iterator>

#include "support/module_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

// The key colour of the button pictures: these pixels are transparent.
constexpr COLORREF kTransparentKey = RGB(255, 0, 255);
// Gap beside a button's picture: from the button's left edge, and between picture and text.
constexpr int kPictureMargin = 4;

LRESULT CALLBACK BevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR) noexcept {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      const PaintDc dc(window);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc.get(), &client, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc.get(), &client, EDGE_ETCHED, BF_TOP);
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, BevelProc, id);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

bool UnderTheCursor(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

LRESULT CALLBACK FocuslessButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR) noexcept {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(window);
      SendMessageW(window, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() != window) break;
      SendMessageW(window, BM_SETSTATE, UnderTheCursor(window, lParam), 0);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) {
        const bool clicked = UnderTheCursor(window, lParam);
        ReleaseCapture();
        if (clicked) {
          SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                       reinterpret_cast<LPARAM>(window));
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      SendMessageW(window, BM_SETSTATE, FALSE, 0);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, FocuslessButtonProc, id);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// Messages that the controls send to their parent; a page passes them on to its top-level window,
// which handles them all.
bool ForTheTopLevelWindow(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (ForTheTopLevelWindow(message)) {
    return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int ScreenDpi(int whenUnknown) {
  const WindowDc screen(nullptr);
  const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  return dpi > 0 ? dpi : whenUnknown;
}

bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ModuleInstance();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterPageClass(const wchar_t* name) {
  return RegisterWindowClass(name, PageProc);
}

HWND CreateChild(DWORD exStyle, const wchar_t* windowClass, const std::string& text, DWORD style,
                 const RECT& bounds, HWND parent, int id) {
  return CreateWindowExW(exStyle, windowClass, Widen(text).c_str(), style, bounds.left, bounds.top,
                         bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(),
                         nullptr);
}

void AddToolTip(HWND tooltip, HWND toolParent, HWND control, const std::string& text) {
  std::wstring tip = Widen(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = toolParent;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = tip.data();
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::string WindowTextOf(HWND window) {
  if (!window) return {};
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return Narrow(text);
}

void MakeBevel(HWND staticControl, const RECT& bounds) {
  // The static makes an etched line a sunken edge two pixels high; the bevel keeps its whole
  // area and draws the line along its top edge itself.
  SetWindowLongPtrW(staticControl, GWL_EXSTYLE,
                    GetWindowLongPtrW(staticControl, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_STATICEDGE});
  SetWindowPos(staticControl, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetWindowSubclass(staticControl, BevelProc, 0, 0);
}

void MakeFocuslessButton(HWND button) {
  SetWindowSubclass(button, FocuslessButtonProc, 0, 0);
}

namespace {

// Sizes a label to its text as DrawText lays it out with `format`.
void FitToDrawnText(HWND label, UINT format) {
  const std::wstring text = Widen(WindowTextOf(label));
  RECT size{};
  {
    const WindowDc dc(label);
    const SelectedObject font(dc.get(),
                              reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &size, DT_CALCRECT | format);
  }
  SetWindowPos(label, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void FitToText(HWND label) {
  FitToDrawnText(label, DT_SINGLELINE | DT_NOPREFIX);
}

void FitToLines(HWND label) {
  FitToDrawnText(label, DT_NOPREFIX | DT_EXPANDTABS);
}

// The pictures of a bitmap strip of `count` square images, with the key colour transparent.
ImageListHandle LoadPictureStrip(int resource, int side, int count) {
  const BitmapHandle strip(static_cast<HBITMAP>(
      LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(resource), IMAGE_BITMAP, 0, 0, 0)));
  ImageListHandle list(ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK, count, 0));
  if (strip && list) ImageList_AddMasked(list.get(), strip.get(), kTransparentKey);
  return list;
}

// A button image list holds one picture per state (normal, hot, pressed, disabled, defaulted,
// stylus hot). The "Minimizar" strip has two: normal for every state but disabled.
ImageListHandle PicturesPerButtonState(const ImageListHandle& strip, int side) {
  constexpr int kNormal = 0;
  constexpr int kDisabled = 1;
  constexpr int kPictureOfState[] = {kNormal, kNormal, kNormal, kDisabled, kNormal, kNormal};
  ImageListHandle list(ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK,
                                        static_cast<int>(std::size(kPictureOfState)), 0));
  if (!list || !strip || ImageList_GetImageCount(strip.get()) <= kDisabled) return list;
  for (const int image : kPictureOfState) {
    const IconHandle icon(ImageList_GetIcon(strip.get(), image, ILD_NORMAL));
    ImageList_AddIcon(list.get(), icon.get());
  }
  return list;
}

void SetButtonPictures(HWND button, const ImageListHandle& list, UINT alignment) {
  BUTTON_IMAGELIST images{};
  images.himl = list.get();
  if (alignment == BUTTON_IMAGELIST_ALIGN_LEFT) {
    images.margin.left = kPictureMargin;
    images.margin.right = kPictureMargin;
  }
  images.uAlign = alignment;
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
}

}  // namespace kalvero
