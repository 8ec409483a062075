// The window's design as both shells read it: every control has one row and one name, lies on its
// page without covering another, has what its kind needs in a shell (a button for a picture or a
// click, a font for a text), and each event is told by one control.
#include "program/window_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kalvero {
namespace {

using namespace window_design;

// Any control type will do: the design does not depend on it.
using Controls = WindowControls<int>;
using Design = WindowDesign<int>;
using Row = ControlDesign<int>;

// A place's edges, right and bottom excluded.
struct Extent {
  int left, top, right, bottom;
};

bool Overlap(const Extent& a, const Extent& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a control covers. A label takes the size of its text, known only where it is drawn: its
// lines' start stands for it, one pixel wide and as high as its lines of its font (of the classic
// font without one).
Extent ExtentOf(const Row& row) {
  const DesignBounds& p = row.place;
  if (row.kind == Kind::Label) {
    const int line = row.font == FontRole::None ? page_grid::kLineHeight
                                                : kFonts[static_cast<int>(row.font)].pixels;
    return {p.left, p.top, p.left + 1, p.top + row.lines * line};
  }
  return {p.left, p.top, p.left + p.width, p.top + p.height};
}

// Whether `value` is new to `seen`, which keeps it. Pointers to members have no order: a list.
template <typename T>
bool FirstTime(std::vector<T>& seen, T value) {
  if (std::find(seen.begin(), seen.end(), value) != seen.end()) return false;
  seen.push_back(value);
  return true;
}

TEST(WindowDesignTest, EveryControlOfTheWindowHasOneRowAndOneName) {
  std::vector<int Controls::*> members;
  std::set<std::string> names{kTabStripName};
  for (const PageDesign<int>& page : Design::kPages) {
    EXPECT_TRUE(FirstTime(members, page.member)) << page.name;
    EXPECT_TRUE(names.insert(page.name).second) << page.name;
  }
  for (const Row& row : Design::kControls) {
    EXPECT_TRUE(FirstTime(members, row.member)) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
  }
  // A control the shells hold but no row makes stays null, and the shell that reaches it fails.
  EXPECT_EQ(members.size(), sizeof(Controls) / sizeof(int));
}

// Each rule holds for every row: a shell makes each kind as the rule says (Qt takes a button for a
// picture or a click, a list for a pick, a field for Enter), and a control without a font is drawn
// in the system's, unlike the rest of the window.
TEST(WindowDesignTest, EveryRowHasWhatItsKindNeeds) {
  const struct {
    const char* rule;
    bool (*holds)(const Row&);
  } rules[] = {
      {"on a page of the window",
       [](const Row& r) { return r.page >= 0 && r.page < std::ssize(Design::kPages); }},
      {"a picture only on a button",
       [](const Row& r) {
         return r.picture == Picture::None || r.kind == Kind::Button ||
                r.kind == Kind::FocuslessButton;
       }},
      {"a click only from a button",
       [](const Row& r) {
         return !r.click || r.kind == Kind::Button || r.kind == Kind::FocuslessButton;
       }},
      {"a pick only from a list", [](const Row& r) { return !r.pick || r.kind == Kind::List; }},
      {"Enter only from a field", [](const Row& r) { return !r.enter || r.kind == Kind::Field; }},
      {"columns on a report and only there",
       [](const Row& r) { return r.columns.empty() != (r.kind == Kind::Report); }},
      {"row tips only on a report",
       [](const Row& r) { return !r.rowTips || r.kind == Kind::Report; }},
      {"lines only on a label",
       [](const Row& r) { return r.lines == 1 || (r.kind == Kind::Label && r.lines > 1); }},
      {"a whole row read only from a report",
       [](const Row& r) { return !r.wholeRowIn || r.kind == Kind::Report; }},
      {"a label sized to its text has one",
       [](const Row& r) { return r.kind != Kind::Label || *r.text; }},
      {"a font on all but a bevel",
       [](const Row& r) { return (r.font == FontRole::None) == (r.kind == Kind::Bevel); }},
      {"a button's picture or text",
       [](const Row& r) {
         return (r.kind != Kind::Button && r.kind != Kind::FocuslessButton) || *r.text ||
                r.picture != Picture::None;
       }},
  };
  for (const auto& rule : rules) {
    for (const Row& row : Design::kControls) {
      EXPECT_TRUE(rule.holds(row)) << rule.rule << ": " << row.name;
    }
  }
}

// The control that reads a report's chosen row whole wraps its text and is on the report's page.
TEST(WindowDesignTest, AReportsWholeRowIsReadInAMessageOfItsPage) {
  for (const Row& report : Design::kControls) {
    if (!report.wholeRowIn) continue;
    SCOPED_TRACE(report.name);
    const auto target = std::find_if(std::begin(Design::kControls), std::end(Design::kControls),
                                     [&](const Row& r) { return r.member == report.wholeRowIn; });
    ASSERT_NE(target, std::end(Design::kControls));
    EXPECT_EQ(target->kind, Kind::Message);
    EXPECT_EQ(target->page, report.page);
  }
}

TEST(WindowDesignTest, AFramedControlFollowsAGroupBoxOfItsPageAndLiesInIt) {
  const Row* group = nullptr;
  for (const Row& row : Design::kControls) {
    if (row.kind == Kind::GroupBox) group = &row;
    if (!row.inGroup) continue;
    SCOPED_TRACE(row.name);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->page, row.page);
    const Extent inside = ExtentOf(row);
    EXPECT_GE(inside.left, 0);
    EXPECT_GE(inside.top, 0);
    EXPECT_LE(inside.right, group->place.width);
    EXPECT_LE(inside.bottom, group->place.height);
  }
}

// Every page has the size of the page control's display area; the controls of a page, and those a
// group box frames, are compared where they are placed.
TEST(WindowDesignTest, NoControlLeavesItsPageOrCoversAnother) {
  for (int page = 0; page < std::ssize(Design::kPages); ++page) {
    SCOPED_TRACE(Design::kPages[page].name);
    std::vector<const Row*> onPage;
    std::vector<std::vector<const Row*>> groups;
    for (const Row& row : Design::kControls) {
      if (row.page != page) continue;
      if (row.kind == Kind::GroupBox) groups.emplace_back();
      if (row.inGroup && groups.empty()) {
        ADD_FAILURE() << row.name << " is framed by no group box";
        continue;
      }
      (row.inGroup ? groups.back() : onPage).push_back(&row);
    }

    for (const Row* row : onPage) {
      SCOPED_TRACE(row->name);
      const Extent extent = ExtentOf(*row);
      EXPECT_GE(extent.left, 0);
      EXPECT_GE(extent.top, 0);
      EXPECT_LE(extent.bottom, page_grid::kPageHeight);
      // A bevel is a line to the page's edge and beyond: the page cuts it.
      if (row->kind != Kind::Bevel) {
        EXPECT_LE(extent.right, page_grid::kPageWidth);
      }
    }
    groups.push_back(onPage);
    for (const std::vector<const Row*>& rows : groups) {
      for (std::size_t a = 0; a < rows.size(); ++a) {
        for (std::size_t b = a + 1; b < rows.size(); ++b) {
          EXPECT_FALSE(Overlap(ExtentOf(*rows[a]), ExtentOf(*rows[b])))
              << rows[a]->name << " and " << rows[b]->name;
        }
      }
    }
  }
}

// One control per event: two would tell the program twice, or one of them something else. Enter
// in a field does what a button beside it does.
TEST(WindowDesignTest, EveryEventIsToldByOneControl) {
  std::vector<void (MainWindowEvents::*)()> told;
  std::vector<void (MainWindowEvents::*)(int)> picks;
  for (const PageDesign<int>& page : Design::kPages) {
    if (page.shown) {
      EXPECT_TRUE(FirstTime(told, page.shown)) << page.name;
    }
  }
  for (const Row& row : Design::kControls) {
    if (row.click) {
      EXPECT_TRUE(FirstTime(told, row.click)) << row.name;
    }
    if (row.pick) {
      EXPECT_TRUE(FirstTime(picks, row.pick)) << row.name;
    }
    for (const auto told : {row.chosen, row.open}) {
      if (!told) continue;
      EXPECT_EQ(row.kind, Kind::Report) << row.name;
      EXPECT_TRUE(FirstTime(picks, told)) << row.name;
    }
  }
  for (const Row& row : Design::kControls) {
    if (!row.enter) continue;
    bool button = false;
    for (const Row& other : Design::kControls) {
      button = button || (other.page == row.page && other.click == row.enter);
    }
    EXPECT_TRUE(button) << row.name;
  }
}

// A report's columns together leave room for the list's sunken frame (2 pixels each side) and
// its vertical scroll bar (17 at 96 dots per inch): wider, every row scrolls sideways.
TEST(WindowDesignTest, AReportsColumnsFitBesideItsScrollBar) {
  constexpr int kFrameAndScrollBar = 2 * 2 + 17;
  for (const Row& row : Design::kControls) {
    if (row.kind != Kind::Report) continue;
    int width = 0;
    for (const ColumnDesign& column : row.columns) width += column.width;
    EXPECT_LE(width, row.place.width - kFrameAndScrollBar) << row.name;
  }
}

}  // namespace
}  // namespace kalvero
