// Looking at a rendered picture in tests: single dots, and the rectangle its black dots fill.
#pragma once

#include <cstdint>
#include <ostream>

#include "render/preview.h"

namespace kalvero::render::test {

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open; all zero when nothing is black
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.x0 << "," << b.x1 << ")x[" << b.y0 << "," << b.y1 << ")";
}

inline bool Black(const LabelPicture& p, int x, int y) {
  return x >= 0 && y >= 0 && x < p.width && y < p.height &&
         p.pixels[static_cast<std::size_t>(y) * p.width + x] == 0;
}

// The black dots' bounding rectangle, within `within` (the whole picture by default).
inline Box BlackBounds(const LabelPicture& p, Box within = {0, 0, 1 << 30, 1 << 30}) {
  Box b{1 << 30, 1 << 30, -1, -1};
  for (int y = std::max(0, within.y0); y < std::min(p.height, within.y1); ++y) {
    for (int x = std::max(0, within.x0); x < std::min(p.width, within.x1); ++x) {
      if (!Black(p, x, y)) continue;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
    }
  }
  return b.x1 < 0 ? Box{} : b;
}

inline int CountBlack(const LabelPicture& p, Box within = {0, 0, 1 << 30, 1 << 30}) {
  int n = 0;
  for (int y = std::max(0, within.y0); y < std::min(p.height, within.y1); ++y) {
    for (int x = std::max(0, within.x0); x < std::min(p.width, within.x1); ++x) n += Black(p, x, y);
  }
  return n;
}

}  // namespace kalvero::render::test
