// The window's own-drawn controls and the scoped helpers for device contexts and the GDI objects
// selected into them: a bevel (one etched line along its top edge), a picture button that never
// takes the keyboard focus, and labels sized to their text.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "support/handle_win.h"

namespace kalvero {

namespace handle_detail {
inline void DestroyImageList(HIMAGELIST list) {
  ImageList_Destroy(list);
}
}  // namespace handle_detail
using ImageListHandle =
    UniqueHandle<HIMAGELIST, handle_detail::DestroyImageList, handle_detail::Null<HIMAGELIST>>;
using BrushHandle =
    UniqueHandle<HBRUSH, handle_detail::DeleteGdiObject, handle_detail::Null<HBRUSH>>;

// A window's device context for as long as the object lives (GetDC / ReleaseDC).
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The paint context of a WM_PAINT (BeginPaint / EndPaint).
class PaintDc {
 public:
  explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintDc() { EndPaint(window_, &paint_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// A GDI object selected into a device context; the previous one goes back when this ends.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The screen's dots per inch; `whenUnknown` when Windows cannot tell.
int ScreenDpi(int whenUnknown);

// Registers a window class of this module with the arrow cursor and the dialog background; true
// also when it exists already.
bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure);
// A page of a page control: a plain window that passes its controls' notifications (commands,
// notices, colour requests) on to its top-level window, which handles them all.
bool RegisterPageClass(const wchar_t* name);

// A child window of this module at `bounds` (in the parent's client coordinates), with the
// control id `id`; null when Windows refuses it.
HWND CreateChild(DWORD exStyle, const wchar_t* windowClass, const std::string& text, DWORD style,
                 const RECT& bounds, HWND parent, int id);

// Gives `control`, a child of `toolParent`, the tooltip `text` in the tooltip window `tooltip`.
void AddToolTip(HWND tooltip, HWND toolParent, HWND control, const std::string& text);

// The window's text in UTF-8; empty for no window.
std::string WindowTextOf(HWND window);

// Turns an etched-line static control into a bevel: one lowered (etched) line along the top edge
// of `bounds` (in its parent's client coordinates), which it keeps whole.
void MakeBevel(HWND staticControl, const RECT& bounds);

// Makes a push button never take the keyboard focus: it follows the mouse itself instead of
// letting the button focus itself on a press, and reports the click to its parent as usual.
void MakeFocuslessButton(HWND button);

// The pictures of a bitmap resource strip of `count` square images of `side` pixels, with the
// key colour (magenta) transparent.
ImageListHandle LoadPictureStrip(int resource, int side, int count);
// A button's picture list holds one picture per state (normal, hot, pressed, disabled, defaulted,
// stylus hot); from a strip of two: normal for every state but disabled.
ImageListHandle PicturesPerButtonState(const ImageListHandle& strip, int side);
// Shows the pictures on the button, centred or at its left with a margin
// (BUTTON_IMAGELIST_ALIGN_*).
void SetButtonPictures(HWND button, const ImageListHandle& list, UINT alignment);

// Sizes a single-line label to its text in its font; the left edge stays where it is.
void FitToText(HWND label);
// Sizes a label to its lines of text (broken at its line ends, tabs expanded), as FitToText sizes
// a label of one.
void FitToLines(HWND label);

}  // namespace kalvero
