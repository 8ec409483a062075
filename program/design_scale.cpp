#include "program/design_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kalvero {

DesignScale DesignScale::ForDesktopFont(double desktopPoints, ScreenRoom room) {
  // NaN fails every comparison: it is as unknown as a size of 0.
  if (!(desktopPoints > window_design::kFontPoints)) return DesignScale();
  double factor = desktopPoints / window_design::kFontPoints;
  if (room.width > 0) {
    factor = std::min(factor, static_cast<double>(room.width) / window_design::kClientWidth);
  }
  if (room.height > 0) {
    factor = std::min(factor, static_cast<double>(room.height) / window_design::kClientHeight);
  }
  return DesignScale(std::max(factor, 1.0));
}

int DesignScale::operator()(int designPixels) const {
  return static_cast<int>(std::lround(designPixels * factor_));
}

DesignBounds DesignScale::operator()(const DesignBounds& bounds) const {
  const int left = (*this)(bounds.left);
  const int top = (*this)(bounds.top);
  return {left, top, (*this)(bounds.left + bounds.width) - left,
          (*this)(bounds.top + bounds.height) - top};
}

std::vector<int> FitColumns(std::span<const window_design::ColumnDesign> columns,
                            const DesignScale& scale, int room, int padding,
                            const TextWidth& measure) {
  std::vector<int> widths;
  widths.reserve(columns.size());
  int taken = 0;
  for (std::size_t index = 0; index < columns.size(); ++index) {
    const window_design::ColumnDesign& column = columns[index];
    int needed = measure(column.text) + padding;
    if (column.widest) needed = std::max(needed, measure(column.widest) + padding);
    const bool last = index + 1 == columns.size();
    const int width = std::max(needed, last ? room - taken : scale(column.width));
    widths.push_back(width);
    taken += width;
  }
  return widths;
}

}  // namespace kalvero
