#include "render/canvas.h"

#include <algorithm>
#include <cstring>

namespace kalvero::render {

namespace {
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 255;
}  // namespace

Rect Rect::Intersect(const Rect& other) const {
  return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
          std::min(y1, other.y1)};
}

Canvas::Canvas(int width, int height, std::int64_t& budget)
    : width_(width),
      height_(height),
      budget_(budget),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kWhite) {}

void Canvas::Fill(const Rect& area, Ink ink) {
  const Rect r = area.Intersect(Bounds());
  if (r.Empty() || !Spend((r.x1 - r.x0) * (r.y1 - r.y0))) return;
  const auto count = static_cast<std::size_t>(r.x1 - r.x0);
  for (std::int64_t y = r.y0; y < r.y1; ++y) {
    std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_ + r.x0;
    switch (ink) {
      case Ink::Black:
        std::memset(row, kBlack, count);
        break;
      case Ink::White:
        std::memset(row, kWhite, count);
        break;
      case Ink::Xor:
        for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
        break;
    }
  }
}

bool Canvas::Spend(std::int64_t dots) {
  if (dots > budget_) {
    exhausted_ = true;
    return false;
  }
  budget_ -= dots;
  return true;
}

ItemTransform::ItemTransform(const Placement& at, std::int64_t width, std::int64_t height,
                             std::int64_t baselineY)
    : rotation_(at.rotation), width_(width), height_(height) {
  if (at.anchor == Anchor::RotatedBoxTopLeft) {
    // Turn about (0, 0) first, then move the turned box to start at the point.
    const Rect turned = ToPicture({0, 0, width_, height_});
    originX_ = at.x - turned.x0;
    originY_ = at.y - turned.y0;
    return;
  }
  std::int64_t ax = 0;
  std::int64_t ay = 0;
  if (at.anchor == Anchor::ContentBottomLeft) ay = height;
  if (at.anchor == Anchor::BaselineLeft) ay = baselineY;
  // The anchor, a corner between dots, turns onto the point.
  switch (rotation_) {
    case Rotation::R0:
      originX_ = at.x - ax;
      originY_ = at.y - ay;
      break;
    case Rotation::R90:
      originX_ = at.x + ay;
      originY_ = at.y - ax;
      break;
    case Rotation::R180:
      originX_ = at.x + ax;
      originY_ = at.y + ay;
      break;
    case Rotation::R270:
      originX_ = at.x - ay;
      originY_ = at.y + ax;
      break;
  }
}

// A clockwise quarter turn on the picture (y downwards) takes the item's x axis downwards and
// its y axis to the left.
Rect ItemTransform::ToPicture(const Rect& own) const {
  const std::int64_t ox = originX_, oy = originY_;
  switch (rotation_) {
    case Rotation::R0:
      return {ox + own.x0, oy + own.y0, ox + own.x1, oy + own.y1};
    case Rotation::R90:
      return {ox - own.y1, oy + own.x0, ox - own.y0, oy + own.x1};
    case Rotation::R180:
      return {ox - own.x1, oy - own.y1, ox - own.x0, oy - own.y0};
    case Rotation::R270:
      return {ox + own.y0, oy - own.x1, ox + own.y1, oy - own.x0};
  }
  return {};
}

void ItemTransform::PointToPicture(std::int64_t x, std::int64_t y, std::int64_t& px,
                                   std::int64_t& py) const {
  // An empty rectangle at the point turns onto the point's image.
  const Rect r = ToPicture({x, y, x, y});
  px = r.x0;
  py = r.y0;
}

Rect ItemTransform::ToOwn(const Rect& picture) const {
  const std::int64_t ox = originX_, oy = originY_;
  const Rect& p = picture;
  switch (rotation_) {
    case Rotation::R0:
      return {p.x0 - ox, p.y0 - oy, p.x1 - ox, p.y1 - oy};
    case Rotation::R90:
      return {p.y0 - oy, ox - p.x1, p.y1 - oy, ox - p.x0};
    case Rotation::R180:
      return {ox - p.x1, oy - p.y1, ox - p.x0, oy - p.y0};
    case Rotation::R270:
      return {oy - p.y1, p.x0 - ox, oy - p.y0, p.x1 - ox};
  }
  return {};
}

void ItemPainter::FillRow(const std::uint8_t* mask, std::int64_t count, std::int64_t x,
                          std::int64_t y0, std::int64_t y1, std::int64_t magnifyX) const {
  std::int64_t i = 0;
  while (i < count) {
    if (!mask[i]) {
      ++i;
      continue;
    }
    const std::int64_t start = i;
    while (i < count && mask[i]) ++i;
    Fill({x + start * magnifyX, y0, x + i * magnifyX, y1});
  }
}

}  // namespace kalvero::render
