// The window drawn at the desktop's font: how much larger, how a length and a place grow, and the
// columns of a report fitted to their texts.
#include "program/design_scale.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <vector>

namespace kalvero {
namespace {

using window_design::Align;
using window_design::ColumnDesign;

TEST(DesignScaleTest, TheWindowGrowsWithTheDesktopsFontAndStaysOnTheScreen) {
  struct Case {
    const char* name;
    double points;
    ScreenRoom room;
    double factor;
  };
  const Case cases[] = {
      {"the design's 8 points", 8, {}, 1},
      {"the usual 9 points", 9, {}, 1.125},
      {"KDE's 10 points", 10, {}, 1.25},
      {"GNOME's 11 points", 11, {}, 1.375},
      {"half a point", 10.5, {}, 1.3125},
      {"a smaller font: the design", 6, {}, 1},
      {"no known size", 0, {}, 1},
      {"a negative size", -1, {}, 1},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), {}, 1},
      {"the screen's width bounds it", 24, {1024, 700}, 1024.0 / window_design::kClientWidth},
      {"the screen's height bounds it", 24, {0, 400}, 400.0 / window_design::kClientHeight},
      {"a screen smaller than the design", 11, {500, 250}, 1},
      {"a screen with room to spare", 11, {1920, 1040}, 1.375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(DesignScale::ForDesktopFont(c.points, c.room).Factor(), c.factor);
  }
  EXPECT_DOUBLE_EQ(DesignScale().Factor(), 1);
}

TEST(DesignScaleTest, LengthsRoundToTheNearestPixelAndPlacesKeepTheirEdges) {
  const DesignScale gnome = DesignScale::ForDesktopFont(11, {});
  const DesignScale half = DesignScale::ForDesktopFont(12, {});
  struct Length {
    const DesignScale& scale;
    int design;
    int scaled;
  };
  const Length lengths[] = {
      {gnome, window_design::kClientWidth, 796},   // 796.125
      {gnome, window_design::kClientHeight, 410},  // 409.75
      {gnome, 11, 15},
      {half, 5, 8},      // 7.5: halves away from zero
      {half, -11, -17},  // -16.5
      {half, 0, 0},
  };
  for (const Length& length : lengths) {
    SCOPED_TRACE(length.design);
    EXPECT_EQ(length.scale(length.design), length.scaled);
  }

  // "Controle"'s group box: its right and bottom edges scaled, not its width and height.
  const DesignBounds box = gnome(DesignBounds{5, 41, 563, 144});
  EXPECT_EQ(box.left, 7);
  EXPECT_EQ(box.top, 56);
  EXPECT_EQ(box.left + box.width, 781);
  EXPECT_EQ(box.top + box.height, 254);
  // Two places that touch in the design still touch, whatever the rounding.
  const DesignBounds first = half(DesignBounds{0, 0, 3, 3});
  const DesignBounds second = half(DesignBounds{3, 3, 3, 3});
  EXPECT_EQ(first.left + first.width, second.left);
  EXPECT_EQ(first.top + first.height, second.top);
}

// Every character one unit wide.
int Characters(std::string_view text) {
  return static_cast<int>(text.size());
}

TEST(FitColumnsTest, EachColumnHoldsItsHeaderAndItsWidestTextAndTheLastTakesTheRest) {
  const ColumnDesign columns[] = {
      {"Data", 20, Align::Left, "00/00/0000"},
      {"Bytes", 6, Align::Right, "9999999"},
      {"Motivo", 30},
  };
  constexpr int kPadding = 4;
  struct Case {
    const char* name;
    double points;
    int room;
    std::vector<int> widths;
  };
  const Case cases[] = {
      // "Bytes" needs its seven digits and the padding: wider than its design.
      {"the design", 8, 60, {20, 11, 29}},
      {"scaled", 12, 60, {30, 11, 19}},
      {"the last column keeps its header", 8, 30, {20, 11, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitColumns(columns, DesignScale::ForDesktopFont(c.points, {}), c.room, kPadding,
                         Characters),
              c.widths);
  }
}

}  // namespace
}  // namespace kalvero
