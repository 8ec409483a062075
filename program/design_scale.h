// The window's design drawn at another size, below any shell: on a desktop whose font is larger
// than the design's, the whole window grows with it (places, fonts, columns), as it grows with a
// screen's dots per inch, so its texts are as large as the desktop's own dialogs and its places
// stay the design's.
#pragma once

#include <span>
#include <vector>

#include "program/text_fit.h"
#include "program/window_design.h"

namespace kalvero {

namespace window_design {

// The window's font in points: Tahoma of 11 pixels at the design's 96 dots per inch.
inline constexpr double kFontPoints = 8.0;

}  // namespace window_design

// The room a screen leaves for the window's client area, in the shell's pixels; a side of 0: not
// known.
struct ScreenRoom {
  int width = 0;
  int height = 0;
};

class DesignScale {
 public:
  // The design's own size.
  constexpr DesignScale() = default;

  // The design at a desktop whose dialogs use a font of `desktopPoints`: larger by the ratio of
  // that font to the design's. Never smaller than the design, whose pictures are drawn at their
  // own size and would not fit smaller buttons, and no larger than lets the client area fit in
  // `room`. A font of no known size leaves the design as it is.
  static DesignScale ForDesktopFont(double desktopPoints, ScreenRoom room);

  double Factor() const { return factor_; }
  // A length: rounded to the nearest pixel, halves away from zero.
  int operator()(int designPixels) const;
  // A place: its edges scaled, so controls that touch or line up in the design still do.
  DesignBounds operator()(const DesignBounds& bounds) const;

 private:
  explicit DesignScale(double factor) : factor_(factor) {}

  double factor_ = 1.0;
};

// The widths of a report's columns in the shell's font, at `scale`: each at least its design
// width and wide enough for its header and its widest text with `padding` (what the shell's
// header leaves on both sides of a text); the last column, the one with the longest texts, takes
// what the others leave of `room` (the list's width inside its frame and beside its scroll bar),
// and never less than its header needs, so no header is cut or crowded against its neighbour.
std::vector<int> FitColumns(std::span<const window_design::ColumnDesign> columns,
                            const DesignScale& scale, int room, int padding,
                            const TextWidth& measure);

}  // namespace kalvero
