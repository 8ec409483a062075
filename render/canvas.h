// The picture being drawn and the way an item's own dots land on it. Every shape is drawn as
// rectangles of the item's own, unrotated dots: the placement turns each into a rectangle of the
// picture (rotations are quarter turns), clipped to the picture. Coordinates are 64-bit so that
// a job's overflowing numbers stay numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "render/label_model.h"

namespace kalvero::render {

// A half-open rectangle: [x0, x1) × [y0, y1).
struct Rect {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;

  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const Rect&) const = default;
  Rect Intersect(const Rect& other) const;
};

class Canvas {
 public:
  // White. `budget`: the dots that may still be painted; once spent, drawing stops.
  Canvas(int width, int height, std::int64_t& budget);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  void Fill(const Rect& area, Ink ink);  // clipped to the picture
  // Takes work from the budget (masks and glyphs cost as much as painting); false, and nothing
  // taken, when too little is left.
  bool Spend(std::int64_t dots);
  bool Exhausted() const { return exhausted_; }
  std::vector<std::uint8_t>& Pixels() { return pixels_; }

 private:
  int width_;
  int height_;
  std::int64_t& budget_;
  bool exhausted_ = false;
  std::vector<std::uint8_t> pixels_;
};

// Where the dots of an item of a given size land: its anchor point (in the item's own
// coordinates) put at the placement's point, then the item turned clockwise about it; for
// Anchor::RotatedBoxTopLeft the turned item is moved so that its box starts at the point.
class ItemTransform {
 public:
  // baselineY: the item's own row Anchor::BaselineLeft names (a text's baseline).
  ItemTransform(const Placement& at, std::int64_t width, std::int64_t height,
                std::int64_t baselineY);

  Rect ToPicture(const Rect& own) const;
  // Where a corner between the item's own dots lands.
  void PointToPicture(std::int64_t x, std::int64_t y, std::int64_t& px, std::int64_t& py) const;
  // The item's own dots that land inside `picture` (the inverse of ToPicture).
  Rect ToOwn(const Rect& picture) const;
  Rect Box() const { return ToPicture({0, 0, width_, height_}); }
  Rotation Turn() const { return rotation_; }

 private:
  Rotation rotation_;
  std::int64_t width_;
  std::int64_t height_;
  std::int64_t originX_ = 0;  // where the item's own (0, 0) corner lands
  std::int64_t originY_ = 0;
};

// An item's drawing: its own rectangles onto the picture, through its placement, in one ink.
class ItemPainter {
 public:
  ItemPainter(Canvas& canvas, const ItemTransform& transform, Ink ink)
      : canvas_(canvas), transform_(transform), ink_(ink) {}

  void Fill(const Rect& own) const { canvas_.Fill(transform_.ToPicture(own), ink_); }
  // The item's own dots that can show: everything else is not worth computing.
  Rect Visible() const { return transform_.ToOwn(canvas_.Bounds()); }
  // One row of a mask (1 = ink), drawn as its runs; `magnifyX` dots per mask dot across and
  // rows [y0, y1) of the item.
  void FillRow(const std::uint8_t* mask, std::int64_t count, std::int64_t x, std::int64_t y0,
               std::int64_t y1, std::int64_t magnifyX = 1) const;
  ItemPainter WithInk(Ink ink) const { return ItemPainter(canvas_, transform_, ink); }

 private:
  Canvas& canvas_;
  const ItemTransform& transform_;
  Ink ink_;
};

}  // namespace kalvero::render
