// The label's picture as the printer would draw it, in a child window of its own: the renderer's
// grey dots (one byte each, 0 black, 255 white) in a DIB section, drawn at the scale it is given,
// centred when it is smaller than the window, with scroll bars when it is larger. The scale is not
// its own to choose: the wheel and the typed characters are told to its owner, which answers with
// SetScale. The arrows, Page Up/Down, Home and End scroll, and the picture can be dragged. With no
// picture it shows a message in its middle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "support/handle_win.h"

namespace kalvero {

// Window class of the picture.
inline constexpr wchar_t kClasseImagemEtiqueta[] = L"TImagemEtiqueta";

namespace handle_detail {
inline void DeleteMemoryDc(HDC dc) {
  ::DeleteDC(dc);
}
}  // namespace handle_detail
// A device context made with CreateCompatibleDC.
using MemoryDcHandle = UniqueHandle<HDC, handle_detail::DeleteMemoryDc, handle_detail::Null<HDC>>;

// What the picture tells its owner.
struct PictureViewEvents {
  // A character typed in the picture; true when the owner took it (a zoom).
  std::function<bool(wchar_t character)> character;
  // The wheel turned over the picture: whole notches, positive away from the user.
  std::function<void(int notches)> wheel;
  // Room() changed.
  std::function<void()> resized;
};

class PictureView {
 public:
  // Made as a child of `parent` at `bounds` with the control id `id`, reached by Tab. Throws
  // std::runtime_error when Windows refuses it.
  PictureView(HWND parent, int id, const RECT& bounds, PictureViewEvents events);
  ~PictureView();
  PictureView(const PictureView&) = delete;
  PictureView& operator=(const PictureView&) = delete;

  HWND Handle() const { return handle_; }

  // The picture to show, `width` × `height` dots, rows top to bottom, at the scale in force,
  // scrolled to its top-left corner. Nothing (0 × 0) shows the message instead.
  void ShowPicture(int width, int height, std::span<const std::uint8_t> pixels);
  // What the view says while it has no picture (UTF-8), in its font (WM_SETFONT).
  void ShowMessage(const std::string& text);
  bool HasPicture() const { return width_ > 0; }

  // Screen pixels per dot of the picture. The dot under the mouse stays under it when the wheel
  // asked for the change; otherwise the one in the middle stays there.
  void SetScale(double scale);
  double Scale() const { return scale_; }
  // What the picture may fill without a scroll bar: the window's inside less the picture's margin
  // (whether the scroll bars show or not, so a picture fitted to it never needs them).
  SIZE Room() const;
  // How far the picture is scrolled, in screen pixels from its top-left corner.
  POINT ScrollPosition() const { return scroll_; }

  // Background left around the picture, in screen pixels.
  static constexpr int kMargin = 8;

 private:
  friend struct WindowProcedure;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  SIZE ViewSize() const;
  SIZE ScaledSize() const;
  // Where the picture's top-left corner is drawn: centred when it is smaller than the view.
  POINT Origin() const;
  POINT Middle() const;
  void ScrollTo(POINT position);
  void ScrollBy(int dx, int dy) { ScrollTo({scroll_.x + dx, scroll_.y + dy}); }
  // The scroll bars after a change of the scale, the picture or the window's size.
  void Arrange();
  // The view as it stands, into `target` (the window's paint context, or any a WM_PRINTCLIENT
  // lends).
  void Draw(HDC target);
  void OnScroll(int bar, int request);
  bool OnKey(WPARAM key);
  void OnWheel(int delta, POINT screenPoint);

  PictureViewEvents events_;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  BitmapHandle bitmap_;
  MemoryDcHandle bitmapDc_;
  HGDIOBJ bitmapDcPrevious_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::wstring message_;
  double scale_ = 1.0;
  POINT scroll_{0, 0};
  // The wheel's turns smaller than a notch, kept until they make one.
  int wheelRest_ = 0;
  // While the owner answers a turn of the wheel: the point (client coordinates) that stays.
  std::optional<POINT> anchor_;
  // A drag of the picture: where the mouse went down and the scroll then.
  bool dragging_ = false;
  POINT dragStart_{0, 0};
  POINT dragScroll_{0, 0};
  bool arranging_ = false;
  SIZE lastRoom_{0, 0};
};

}  // namespace kalvero
