#include "win/picture_view_win.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "support/module_win.h"
#include "support/utf16_win.h"
#include "win/controls_win.h"
#include "win/window_proc_win.h"

namespace kalvero {

namespace {

constexpr char kErroCriarImagem[] = "Unable to create the label's picture";

// Around the picture: a dark grey, as behind a document, so a white label's edge shows.
constexpr COLORREF kFundo = RGB(128, 128, 128);
constexpr COLORREF kBorda = RGB(64, 64, 64);
constexpr COLORREF kTextoMensagem = RGB(255, 255, 255);
// What an arrow key scrolls.
constexpr int kLinha = 24;
// Grey levels of the 8-bit picture: index = level.
constexpr int kNiveis = 256;

struct GreyBitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kNiveis];
};

// A DIB row is padded to whole 32-bit words.
std::size_t Stride(int width) {
  return (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
}

LONG Scaled(int dots, double scale) {
  return std::max<LONG>(1, std::lround(dots * scale));
}

bool BarShows(HWND window, DWORD bar) {
  return (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & bar) != 0;
}

}  // namespace

PictureView::PictureView(HWND parent, int id, const RECT& bounds, PictureViewEvents events)
    : events_(std::move(events)) {
  if (!RegisterWindowClass(kClasseImagemEtiqueta, &WindowProcedure::Of<PictureView>)) {
    throw std::runtime_error(kErroCriarImagem);
  }
  bitmapDc_.reset(CreateCompatibleDC(nullptr));
  if (!bitmapDc_) throw std::runtime_error(kErroCriarImagem);
  constexpr DWORD kEstilo =
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS;
  CreateWindowExW(WS_EX_CLIENTEDGE, kClasseImagemEtiqueta, L"", kEstilo, bounds.left, bounds.top,
                  bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), this);
  if (!handle_) throw std::runtime_error(kErroCriarImagem);
  Arrange();
}

PictureView::~PictureView() {
  if (handle_) DestroyWindow(handle_);
  if (bitmapDcPrevious_) SelectObject(bitmapDc_.get(), bitmapDcPrevious_);
}

void PictureView::ShowPicture(int width, int height, std::span<const std::uint8_t> pixels) {
  if (bitmapDcPrevious_) SelectObject(bitmapDc_.get(), bitmapDcPrevious_);
  bitmapDcPrevious_ = nullptr;
  bitmap_.reset();
  width_ = 0;
  height_ = 0;
  scroll_ = {0, 0};
  const bool whole =
      width > 0 && height > 0 && pixels.size() >= static_cast<std::size_t>(width) * height;
  if (whole) {
    GreyBitmapInfo info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = -height;  // rows top to bottom, as the renderer gives them
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = kNiveis;
    for (int level = 0; level < kNiveis; ++level) {
      const auto grey = static_cast<BYTE>(level);
      info.colours[level] = RGBQUAD{grey, grey, grey, 0};
    }
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                   DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap_ && bits) {
      auto* rows = static_cast<std::uint8_t*>(bits);
      const std::size_t stride = Stride(width);
      for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        std::memcpy(rows + row * stride, pixels.data() + row * width, width);
      }
      GdiFlush();
      bitmapDcPrevious_ = SelectObject(bitmapDc_.get(), bitmap_.get());
      width_ = width;
      height_ = height;
    } else {
      bitmap_.reset();
    }
  }
  Arrange();
}

void PictureView::ShowMessage(const std::string& text) {
  message_ = Widen(text);
  if (handle_) InvalidateRect(handle_, nullptr, FALSE);
}

SIZE PictureView::ViewSize() const {
  RECT client{};
  if (handle_) GetClientRect(handle_, &client);
  return SIZE{client.right, client.bottom};
}

SIZE PictureView::Room() const {
  SIZE view = ViewSize();
  if (handle_ && BarShows(handle_, WS_VSCROLL)) view.cx += GetSystemMetrics(SM_CXVSCROLL);
  if (handle_ && BarShows(handle_, WS_HSCROLL)) view.cy += GetSystemMetrics(SM_CYHSCROLL);
  return SIZE{std::max<LONG>(0, view.cx - 2 * kMargin), std::max<LONG>(0, view.cy - 2 * kMargin)};
}

SIZE PictureView::ScaledSize() const {
  if (!width_) return SIZE{0, 0};
  return SIZE{Scaled(width_, scale_), Scaled(height_, scale_)};
}

POINT PictureView::Origin() const {
  const SIZE view = ViewSize();
  const SIZE scaled = ScaledSize();
  // One axis at a time: a long label may be narrower than the window and longer than it.
  const auto along = [](LONG viewLength, LONG scaledLength, LONG scrolled) {
    return scaledLength + 2 * kMargin <= viewLength ? (viewLength - scaledLength) / 2
                                                    : kMargin - scrolled;
  };
  return POINT{along(view.cx, scaled.cx, scroll_.x), along(view.cy, scaled.cy, scroll_.y)};
}

POINT PictureView::Middle() const {
  const SIZE view = ViewSize();
  return POINT{view.cx / 2, view.cy / 2};
}

void PictureView::SetScale(double scale) {
  if (!(scale > 0)) return;
  const POINT anchor = anchor_.value_or(Middle());
  // The dot under the anchor stays under it.
  const POINT origin = Origin();
  const double dotX = std::clamp((anchor.x - origin.x) / scale_, 0.0, double(width_));
  const double dotY = std::clamp((anchor.y - origin.y) / scale_, 0.0, double(height_));
  scale_ = scale;
  scroll_ = POINT{std::lround(kMargin + dotX * scale - anchor.x),
                  std::lround(kMargin + dotY * scale - anchor.y)};
  Arrange();
}

void PictureView::ScrollTo(POINT position) {
  scroll_ = position;
  Arrange();
}

void PictureView::Arrange() {
  if (!handle_ || arranging_) return;
  arranging_ = true;
  // A scroll bar that comes or goes changes the view's size, and with it the other bar: again
  // until the size holds.
  for (int round = 0; round < 3; ++round) {
    const SIZE view = ViewSize();
    const SIZE scaled = ScaledSize();
    const SIZE content{scaled.cx + 2 * kMargin, scaled.cy + 2 * kMargin};
    const auto setBar = [&](int bar, LONG contentLength, LONG viewLength, LONG& position) {
      position = std::clamp<LONG>(position, 0, std::max<LONG>(0, contentLength - viewLength));
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      // A picture that fits shows no bar.
      const bool fits = !width_ || contentLength <= viewLength;
      info.nMax = fits ? 0 : contentLength - 1;
      info.nPage = fits ? 1 : static_cast<UINT>(viewLength);
      info.nPos = fits ? 0 : position;
      SetScrollInfo(handle_, bar, &info, TRUE);
    };
    setBar(SB_HORZ, content.cx, view.cx, scroll_.x);
    setBar(SB_VERT, content.cy, view.cy, scroll_.y);
    const SIZE after = ViewSize();
    if (after.cx == view.cx && after.cy == view.cy) break;
  }
  arranging_ = false;
  InvalidateRect(handle_, nullptr, FALSE);
  const SIZE room = Room();
  if (room.cx != lastRoom_.cx || room.cy != lastRoom_.cy) {
    lastRoom_ = room;
    if (events_.resized) events_.resized();
  }
}

void PictureView::Draw(HDC target) {
  const SIZE view = ViewSize();
  if (view.cx <= 0 || view.cy <= 0) return;
  // Drawn off the screen first, so a zoom or a scroll never flickers.
  const MemoryDcHandle back(CreateCompatibleDC(target));
  const BitmapHandle backBitmap(CreateCompatibleBitmap(target, view.cx, view.cy));
  if (!back || !backBitmap) return;
  const SelectedObject selected(back.get(), backBitmap.get());
  RECT all{0, 0, view.cx, view.cy};
  const BrushHandle fundo(CreateSolidBrush(kFundo));
  FillRect(back.get(), &all, fundo.get());
  if (bitmap_) {
    const POINT origin = Origin();
    const SIZE scaled = ScaledSize();
    const RECT edge{origin.x - 1, origin.y - 1, origin.x + scaled.cx + 1, origin.y + scaled.cy + 1};
    const BrushHandle borda(CreateSolidBrush(kBorda));
    FrameRect(back.get(), &edge, borda.get());
    // Made smaller, the dots are averaged, so a thin bar stays as grey rather than vanishing;
    // made larger, each dot is a square.
    if (scale_ < 1.0) {
      SetStretchBltMode(back.get(), HALFTONE);
      SetBrushOrgEx(back.get(), 0, 0, nullptr);
    } else {
      SetStretchBltMode(back.get(), COLORONCOLOR);
    }
    StretchBlt(back.get(), origin.x, origin.y, scaled.cx, scaled.cy, bitmapDc_.get(), 0, 0, width_,
               height_, SRCCOPY);
  } else if (!message_.empty()) {
    const SelectedObject font(
        back.get(), font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(back.get(), TRANSPARENT);
    SetTextColor(back.get(), kTextoMensagem);
    RECT text = all;
    InflateRect(&text, -kMargin, -kMargin);
    DrawTextW(back.get(), message_.c_str(), static_cast<int>(message_.size()), &text,
              DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
  if (GetFocus() == handle_) {
    InflateRect(&all, -2, -2);
    DrawFocusRect(back.get(), &all);
  }
  BitBlt(target, 0, 0, view.cx, view.cy, back.get(), 0, 0, SRCCOPY);
}

void PictureView::OnScroll(int bar, int request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(handle_, bar, &info);
  LONG position = info.nPos;
  const auto page = static_cast<LONG>(info.nPage);
  switch (request) {
    case SB_LINEUP:
      position -= kLinha;
      break;
    case SB_LINEDOWN:
      position += kLinha;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  ScrollTo(bar == SB_HORZ ? POINT{position, scroll_.y} : POINT{scroll_.x, position});
}

bool PictureView::OnKey(WPARAM key) {
  const SIZE view = ViewSize();
  // Beyond the end: Arrange stops at it.
  const LONG end = ScaledSize().cy + 2 * kMargin;
  switch (key) {
    case VK_LEFT:
      ScrollBy(-kLinha, 0);
      return true;
    case VK_RIGHT:
      ScrollBy(kLinha, 0);
      return true;
    case VK_UP:
      ScrollBy(0, -kLinha);
      return true;
    case VK_DOWN:
      ScrollBy(0, kLinha);
      return true;
    case VK_PRIOR:
      ScrollBy(0, -view.cy);
      return true;
    case VK_NEXT:
      ScrollBy(0, view.cy);
      return true;
    case VK_HOME:
      ScrollTo({0, 0});
      return true;
    case VK_END:
      ScrollTo({scroll_.x, end});
      return true;
    default:
      return false;
  }
}

void PictureView::OnWheel(int delta, POINT screenPoint) {
  wheelRest_ += delta;
  const int notches = wheelRest_ / WHEEL_DELTA;
  if (!notches) return;
  wheelRest_ -= notches * WHEEL_DELTA;
  POINT anchor = screenPoint;
  ScreenToClient(handle_, &anchor);
  // The owner answers with SetScale before this returns: about the mouse.
  anchor_ = anchor;
  try {
    if (events_.wheel) events_.wheel(notches);
  } catch (...) {
    anchor_.reset();
    throw;
  }
  anchor_.reset();
}

LRESULT PictureView::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      handle_ = window;
      break;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      const PaintDc dc(window);
      Draw(dc.get());
      return 0;
    }
    case WM_PRINTCLIENT:
      Draw(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SIZE:
      Arrange();
      return 0;
    case WM_HSCROLL:
      OnScroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      OnScroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_GETDLGCODE:
      // The arrows scroll and the characters zoom, inside the window's keyboard navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (OnKey(wParam)) return 0;
      break;
    case WM_CHAR:
      if (events_.character && events_.character(static_cast<wchar_t>(wParam))) return 0;
      break;
    case WM_MOUSEWHEEL: {
      // Only over the picture: the system sends the wheel to the focus, wherever the mouse is.
      const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      POINT client = screen;
      ScreenToClient(window, &client);
      RECT inside;
      GetClientRect(window, &inside);
      if (!PtInRect(&inside, client)) break;
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), screen);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(window);
      dragging_ = true;
      dragStart_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      dragScroll_ = scroll_;
      SetCapture(window);
      return 0;
    case WM_MOUSEMOVE:
      if (!dragging_) break;
      ScrollTo(POINT{dragScroll_.x - (GET_X_LPARAM(lParam) - dragStart_.x),
                     dragScroll_.y - (GET_Y_LPARAM(lParam) - dragStart_.y)});
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      dragging_ = false;
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      return 0;
    case WM_SETCURSOR:
      // A picture larger than the view can be dragged.
      if (LOWORD(lParam) == HTCLIENT &&
          (BarShows(window, WS_HSCROLL) || BarShows(window, WS_VSCROLL))) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
        return TRUE;
      }
      break;
    case WM_NCDESTROY:
      handle_ = nullptr;
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kalvero
