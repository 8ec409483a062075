#include "render/raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/picture_probe.h"

namespace kalvero::render {
namespace {

using test::BlackBounds;
using test::Box;
using test::CountBlack;

struct Drawn {
  LabelPicture picture;
  std::vector<std::string> problems;
};

Drawn Draw(std::vector<Item> items, int width = 200, int length = 200) {
  LabelFormat format;
  format.width = width;
  format.length = length;
  format.items = std::move(items);
  RenderBudget budget;
  Drawn d;
  d.picture = RenderLabel(format, budget, d.problems);
  return d;
}

Drawn Draw(LabelFormat format) {
  RenderBudget budget;
  Drawn d;
  d.picture = RenderLabel(format, budget, d.problems);
  return d;
}

// A graphic of 3 × 2 dots whose only black dot is its own top-left one: where that dot lands
// shows the turn, where the box lands shows the anchor.
BitmapItem Marker(Placement at) {
  BitmapItem b;
  b.at = at;
  b.width = 3;
  b.height = 2;
  b.bits = {0x80, 0x00};
  return b;
}

BoxItem Filled(Placement at, int width, int height) {
  BoxItem b;
  b.at = at;
  b.width = width;
  b.height = height;
  b.thickness = std::max(width, height);
  return b;
}

struct PlacementCase {
  const char* name;
  Anchor anchor;
  Rotation rotation;
  Box box;   // where a 30 × 20 item placed at (100, 100) lies
  int dotX;  // where a 3 × 2 marker's own top-left dot lands
  int dotY;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PutsTheItemWhereTheAnchorAndTurnSay) {
  const PlacementCase& c = GetParam();
  const Placement at{100, 100, c.anchor, c.rotation};
  EXPECT_EQ(BlackBounds(Draw({Filled(at, 30, 20)}).picture), c.box);
  const LabelPicture marker = Draw({Marker(at)}).picture;
  EXPECT_EQ(CountBlack(marker), 1);
  EXPECT_TRUE(test::Black(marker, c.dotX, c.dotY));
}

// Clockwise turns about the anchor; the marker's dot (the item's own top-left) goes to the
// top-right at 90 degrees, the bottom-right at 180 and the bottom-left at 270. A marker is
// 3 × 2, so its anchors sit 2 rows below its top (ContentBottomLeft).
INSTANTIATE_TEST_SUITE_P(
    AnchorsAndTurns, PlacementTest,
    ::testing::Values(
        PlacementCase{
            "TopLeft0", Anchor::ContentTopLeft, Rotation::R0, {100, 100, 130, 120}, 100, 100},
        PlacementCase{
            "TopLeft90", Anchor::ContentTopLeft, Rotation::R90, {80, 100, 100, 130}, 99, 100},
        PlacementCase{
            "TopLeft180", Anchor::ContentTopLeft, Rotation::R180, {70, 80, 100, 100}, 99, 99},
        PlacementCase{
            "TopLeft270", Anchor::ContentTopLeft, Rotation::R270, {100, 70, 120, 100}, 100, 99},
        PlacementCase{
            "BottomLeft0", Anchor::ContentBottomLeft, Rotation::R0, {100, 80, 130, 100}, 100, 98},
        PlacementCase{"BottomLeft90",
                      Anchor::ContentBottomLeft,
                      Rotation::R90,
                      {100, 100, 120, 130},
                      101,
                      100},
        PlacementCase{"BottomLeft180",
                      Anchor::ContentBottomLeft,
                      Rotation::R180,
                      {70, 100, 100, 120},
                      99,
                      101},
        PlacementCase{
            "BottomLeft270", Anchor::ContentBottomLeft, Rotation::R270, {80, 70, 100, 100}, 98, 99},
        PlacementCase{
            "BoxTopLeft0", Anchor::RotatedBoxTopLeft, Rotation::R0, {100, 100, 130, 120}, 100, 100},
        PlacementCase{"BoxTopLeft90",
                      Anchor::RotatedBoxTopLeft,
                      Rotation::R90,
                      {100, 100, 120, 130},
                      101,
                      100},
        PlacementCase{"BoxTopLeft180",
                      Anchor::RotatedBoxTopLeft,
                      Rotation::R180,
                      {100, 100, 130, 120},
                      102,
                      101},
        PlacementCase{"BoxTopLeft270",
                      Anchor::RotatedBoxTopLeft,
                      Rotation::R270,
                      {100, 100, 120, 130},
                      100,
                      102}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxTest, OutlineIsThicknessDotsInsideTheBox) {
  BoxItem box;
  box.at = {10, 10};
  box.width = 30;
  box.height = 20;
  box.thickness = 3;
  const LabelPicture p = Draw({box}).picture;
  EXPECT_EQ(BlackBounds(p), (Box{10, 10, 40, 30}));
  EXPECT_EQ(BlackBounds(p, {13, 13, 37, 27}), Box{});  // the inside stays white
  EXPECT_EQ(CountBlack(p), 30 * 20 - 24 * 14);
}

TEST(BoxTest, InvertingOutlineInvertsEachDotOnce) {
  BoxItem box;
  box.at = {10, 10};
  box.width = 30;
  box.height = 20;
  box.thickness = 3;
  box.ink = Ink::Xor;
  EXPECT_EQ(CountBlack(Draw({box}).picture), 30 * 20 - 24 * 14);
}

TEST(BoxTest, RoundedCornersLeaveTheCornersWhite) {
  BoxItem box = Filled({10, 10}, 40, 40);
  box.rounding = 8;  // a radius of half the shorter side: a disc
  const LabelPicture p = Draw({box}).picture;
  EXPECT_EQ(BlackBounds(p), (Box{10, 10, 50, 50}));
  EXPECT_FALSE(test::Black(p, 10, 10));
  EXPECT_FALSE(test::Black(p, 49, 49));
  EXPECT_TRUE(test::Black(p, 30, 30));
  EXPECT_NEAR(CountBlack(p), 3.14159 * 20 * 20, 40);
}

TEST(EllipseTest, FillsItsBoxAndARingLeavesTheMiddleWhite) {
  EllipseItem solid;
  solid.at = {20, 30};
  solid.width = 41;
  solid.height = 21;
  solid.thickness = 50;
  const LabelPicture p = Draw({solid}).picture;
  EXPECT_EQ(BlackBounds(p), (Box{20, 30, 61, 51}));
  EXPECT_TRUE(test::Black(p, 40, 40));
  EXPECT_FALSE(test::Black(p, 20, 30));

  EllipseItem ring = solid;
  ring.thickness = 2;
  const LabelPicture r = Draw({ring}).picture;
  EXPECT_EQ(BlackBounds(r), (Box{20, 30, 61, 51}));
  EXPECT_FALSE(test::Black(r, 40, 40));
  EXPECT_TRUE(test::Black(r, 20, 40));
}

struct LineCase {
  const char* name;
  LineItem line;
  Box box;
  int dots;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, SweepsThicknessDotsAlongItsLongerAxis) {
  const LineCase& c = GetParam();
  const LabelPicture p = Draw({c.line}).picture;
  EXPECT_EQ(BlackBounds(p), c.box);
  EXPECT_EQ(CountBlack(p), c.dots);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(LineCase{"Horizontal", {10, 20, 60, 20, 3}, {10, 20, 60, 23}, 150},
                      LineCase{"HorizontalBackwards", {60, 20, 10, 20, 3}, {10, 20, 60, 23}, 150},
                      LineCase{"Vertical", {10, 20, 10, 70, 2}, {10, 20, 12, 70}, 100},
                      LineCase{"Diagonal", {0, 0, 10, 10, 1}, {0, 0, 10, 10}, 10},
                      LineCase{"DiagonalBackwards", {10, 10, 0, 0, 1}, {0, 0, 10, 10}, 10},
                      LineCase{"Steep", {0, 0, 5, 10, 2}, {0, 0, 6, 10}, 20},
                      LineCase{"Thick", {0, 50, 100, 60, 8}, {0, 50, 100, 67}, 800}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InkTest, WhiteClearsAndXorInverts) {
  BoxItem black = Filled({0, 0}, 20, 20);
  BoxItem white = Filled({0, 0}, 10, 20);
  white.ink = Ink::White;
  BoxItem inverse = Filled({0, 0}, 20, 10);
  inverse.ink = Ink::Xor;
  const LabelPicture p = Draw({black, white, inverse}).picture;
  EXPECT_FALSE(test::Black(p, 5, 15));  // cleared
  EXPECT_TRUE(test::Black(p, 15, 15));  // untouched
  EXPECT_FALSE(test::Black(p, 15, 5));  // black inverted
  EXPECT_TRUE(test::Black(p, 5, 5));    // cleared, then inverted
}

TEST(InkTest, LabelWideReverseDrawsBlackItemsInverting) {
  LabelFormat format;
  format.width = 100;
  format.length = 100;
  format.reverseAll = true;
  format.items = {Filled({0, 0}, 40, 40), Filled({20, 20}, 40, 40)};
  const LabelPicture p = Draw(format).picture;
  EXPECT_TRUE(test::Black(p, 10, 10));
  EXPECT_FALSE(test::Black(p, 30, 30));  // both boxes
  EXPECT_TRUE(test::Black(p, 50, 50));
}

TEST(BitmapTest, MagnifiesEachDot) {
  BitmapItem b;
  b.at = {10, 10};
  b.width = 10;
  b.height = 2;
  b.bits = {0xC0, 0x40, 0x00, 0x00};  // row 0: dots 0, 1 and 9; row 1: none
  b.magnifyX = 3;
  b.magnifyY = 2;
  const LabelPicture p = Draw({b}).picture;
  EXPECT_EQ(BlackBounds(p), (Box{10, 10, 40, 12}));
  EXPECT_EQ(BlackBounds(p, {0, 0, 30, 200}), (Box{10, 10, 16, 12}));
  EXPECT_EQ(CountBlack(p), 3 * 3 * 2);
}

TEST(BitmapTest, AGraphicShortOfItsSizeIsDrawnAsFarAsItsDataGoes) {
  BitmapItem b;
  b.at = {0, 0};
  b.width = 8;
  b.height = 100;
  b.bits = {0xFF, 0xFF};  // two rows of the hundred
  const Drawn d = Draw({b});
  EXPECT_EQ(BlackBounds(d.picture), (Box{0, 0, 8, 2}));
  ASSERT_EQ(d.problems.size(), 1u);
  EXPECT_NE(d.problems[0].find("imagem"), std::string::npos);
}

TextItem CellText(Placement at, std::string text, int width = 10, int height = 20) {
  TextItem t;
  t.at = at;
  t.text = std::move(text);
  t.font = CellFont{width, height, 0, false};
  return t;
}

struct TextPlacementCase {
  const char* name;
  Placement at;
  int x, y;  // the text box's top-left on the picture
  Box box;   // its box
};

class TextPlacementTest : public ::testing::TestWithParam<TextPlacementCase> {};

// "HH" in a 10 × 20 cell font: a 20 × 20 box with its baseline 15 rows down.
TEST_P(TextPlacementTest, BoxFollowsTheAnchorAndTurnAndHoldsTheInk) {
  const TextPlacementCase& c = GetParam();
  const LabelPicture p = Draw({CellText(c.at, "HH")}).picture;
  ASSERT_EQ(p.contents.size(), 1u);
  EXPECT_EQ(p.contents[0].x, c.x);
  EXPECT_EQ(p.contents[0].y, c.y);
  const Box ink = BlackBounds(p);
  EXPECT_GE(ink.x0, c.box.x0);
  EXPECT_GE(ink.y0, c.box.y0);
  EXPECT_LE(ink.x1, c.box.x1);
  EXPECT_LE(ink.y1, c.box.y1);
  EXPECT_GT(CountBlack(p), 40);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextPlacementTest,
    ::testing::Values(
        TextPlacementCase{"TopLeft", {50, 50}, 50, 50, {50, 50, 70, 70}},
        TextPlacementCase{"Baseline", {50, 50, Anchor::BaselineLeft}, 50, 35, {50, 35, 70, 55}},
        TextPlacementCase{
            "BottomLeft", {50, 50, Anchor::ContentBottomLeft}, 50, 30, {50, 30, 70, 50}},
        TextPlacementCase{
            "TopLeft90", {50, 50, Anchor::ContentTopLeft, Rotation::R90}, 30, 50, {30, 50, 50, 70}},
        TextPlacementCase{
            "Baseline90", {50, 50, Anchor::BaselineLeft, Rotation::R90}, 45, 50, {45, 50, 65, 70}},
        TextPlacementCase{"Baseline180",
                          {50, 50, Anchor::BaselineLeft, Rotation::R180},
                          30,
                          45,
                          {30, 45, 50, 65}},
        TextPlacementCase{"Baseline270",
                          {50, 50, Anchor::BaselineLeft, Rotation::R270},
                          35,
                          30,
                          {35, 30, 55, 50}},
        TextPlacementCase{"BoxTopLeft270",
                          {50, 50, Anchor::RotatedBoxTopLeft, Rotation::R270},
                          50,
                          50,
                          {50, 50, 70, 70}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextTest, MultipliersScaleTheCell) {
  TextItem t = CellText({10, 10}, "AB", 8, 12);
  t.widthMultiplier = 3;
  t.heightMultiplier = 2;
  const LabelPicture p = Draw({t}).picture;
  const Box ink = BlackBounds(p);
  EXPECT_GE(ink.x0, 10);
  EXPECT_LE(ink.x1, 10 + 2 * 24);
  EXPECT_GT(ink.x1 - ink.x0, 30);  // both cells are used
  EXPECT_LE(ink.y1, 10 + 24);
  EXPECT_GT(ink.y1 - ink.y0, 12);
}

TEST(TextTest, UpperCaseOnlyFontPrintsCapitals) {
  TextItem lower = CellText({10, 10}, "ação");
  std::get<CellFont>(lower.font).upperCaseOnly = true;
  const TextItem upper = CellText({10, 10}, "AÇÃO");
  EXPECT_EQ(Draw({lower}).picture.pixels, Draw({upper}).picture.pixels);
  EXPECT_EQ(Draw({lower}).picture.contents[0].text, "ação");
}

TEST(TextTest, ReverseIsWhiteOnTheTextsBlackBox) {
  TextItem t = CellText({20, 20}, "HI");
  t.reverse = true;
  const LabelPicture p = Draw({t}).picture;
  EXPECT_EQ(BlackBounds(p), (Box{20, 20, 40, 40}));
  const int black = CountBlack(p);
  EXPECT_GT(black, 200);
  EXPECT_LT(black, 400);  // the letters are white
}

TEST(TextTest, ScalableFontIsProportionalAndSizedByItsHeight) {
  TextItem narrow;
  narrow.at = {10, 10};
  narrow.text = "iiii";
  narrow.font = ScalableFont{40, 0, true};
  TextItem wide = narrow;
  wide.text = "WWWW";
  const Box i = BlackBounds(Draw({narrow}, 600).picture);
  const Box w = BlackBounds(Draw({wide}, 600).picture);
  EXPECT_LT(i.x1 - i.x0, (w.x1 - w.x0) / 2);
  EXPECT_LE(w.y1, 10 + 40);
  EXPECT_GT(w.y1 - w.y0, 20);  // capitals about three quarters of the height

  TextItem stretched = wide;
  std::get<ScalableFont>(stretched.font).width = 80;
  const Box s = BlackBounds(Draw({stretched}, 600).picture);
  EXPECT_NEAR(s.x1 - s.x0, 2 * (w.x1 - w.x0), 8);
}

struct JustifyCase {
  const char* name;
  TextBlock::Justify justify;
  int inkLeft;
  int inkRight;
};

class BlockTest : public ::testing::TestWithParam<JustifyCase> {};

TEST_P(BlockTest, PutsTheLineWhereTheJustificationSays) {
  const JustifyCase& c = GetParam();
  TextItem t = CellText({0, 0}, "HH");  // 20 dots of a 100-dot block
  t.block = TextBlock{100, 1, 0, c.justify, 0};
  const Box ink = BlackBounds(Draw({t}).picture);
  EXPECT_NEAR(ink.x0, c.inkLeft, 3);
  EXPECT_NEAR(ink.x1, c.inkRight, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Justification, BlockTest,
    ::testing::Values(JustifyCase{"Left", TextBlock::Justify::Left, 0, 20},
                      JustifyCase{"Center", TextBlock::Justify::Center, 40, 60},
                      JustifyCase{"Right", TextBlock::Justify::Right, 80, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockTest, WrapsAtSpacesAndPrintsExtraLinesOverTheLast) {
  TextItem t = CellText({0, 0}, "AAA BBB CCC");  // three words of 30 dots in a 40-dot block
  t.block = TextBlock{40, 2, 5, TextBlock::Justify::Left, 0};
  const LabelPicture p = Draw({t}).picture;
  EXPECT_GT(CountBlack(p, {0, 0, 40, 20}), 30);    // line 1
  EXPECT_GT(CountBlack(p, {0, 25, 40, 45}), 30);   // lines 2 and 3, one over the other
  EXPECT_EQ(CountBlack(p, {0, 45, 200, 200}), 0);  // the block holds two lines
  EXPECT_EQ(CountBlack(p, {40, 0, 200, 200}), 0);
}

TEST(BlockTest, BaselineAnchorNamesTheLastLine) {
  TextItem t = CellText({0, 100, Anchor::BaselineLeft}, "HH");
  t.block = TextBlock{100, 3, 0, TextBlock::Justify::Left, 0};
  const LabelPicture p = Draw({t}).picture;
  ASSERT_EQ(p.contents.size(), 1u);
  EXPECT_EQ(p.contents[0].y, 100 - 15 - 2 * 20);  // three lines of 20, baseline 15 down
}

TEST(BarcodeTest, BarsStartAtTheOriginAndTakeTheHeight) {
  BarcodeItem b;
  b.at = {10, 10};
  b.symbology = Symbology::Code128;
  b.data = "12345678";
  b.module = 2;
  b.height = 50;
  const LabelPicture p = Draw({b}, 400).picture;
  const Box bars = BlackBounds(p);
  EXPECT_EQ(bars.x0, 10);
  EXPECT_EQ(bars.y0, 10);
  EXPECT_EQ(bars.y1, 60);
  EXPECT_EQ((bars.x1 - bars.x0) % 2, 0);
  ASSERT_EQ(p.contents.size(), 1u);
  EXPECT_EQ(p.contents[0].kind, FoundContent::Kind::Barcode);
  EXPECT_EQ(p.contents[0].text, "12345678");
}

TEST(BarcodeTest, RatioWidensTheWideElements) {
  // Code 39 "A" is three characters (*A*) of six narrow and three wide elements, with narrow
  // gaps between them; it starts and ends with a bar.
  BarcodeItem b;
  b.at = {0, 0};
  b.symbology = Symbology::Code39;
  b.data = "A";
  b.module = 2;
  for (const auto& [ratio, width] :
       {std::pair{3.0, 3 * (6 * 2 + 3 * 6) + 2 * 2}, std::pair{2.0, 3 * (6 * 2 + 3 * 4) + 2 * 2}}) {
    b.ratio = ratio;
    const Box bars = BlackBounds(Draw({b}).picture);
    EXPECT_EQ(bars.x1 - bars.x0, width) << ratio;
  }
}

TEST(BarcodeTest, HumanReadableLineGoesBelowOrAbove) {
  BarcodeItem b;
  b.at = {10, 10};
  b.symbology = Symbology::Code128;
  b.data = "ABC";
  b.height = 40;
  b.humanReadable = true;
  // Module 2: a 20-dot line, 2 dots from the bars.
  const LabelPicture below = Draw({b}).picture;
  EXPECT_EQ(BlackBounds(below).y0, 10);
  EXPECT_EQ(CountBlack(below, {0, 50, 200, 52}), 0);
  EXPECT_GT(CountBlack(below, {0, 52, 200, 72}), 20);
  EXPECT_LE(BlackBounds(below).y1, 72);
  b.humanReadableAbove = true;
  const LabelPicture above = Draw({b}).picture;
  EXPECT_GT(CountBlack(above, {0, 10, 200, 30}), 20);
  EXPECT_EQ(CountBlack(above, {0, 30, 200, 32}), 0);
  EXPECT_EQ(BlackBounds(above).y1, 72);  // the bars end the item
}

TEST(BarcodeTest, BottomAnchorNamesTheBarsBottomAndTheLineHangsBeneath) {
  BarcodeItem b;
  b.at = {10, 100, Anchor::ContentBottomLeft};
  b.symbology = Symbology::Code128;
  b.data = "ABC";
  b.height = 40;
  b.humanReadable = true;
  const LabelPicture p = Draw({b}).picture;
  EXPECT_EQ(BlackBounds(p, {0, 0, 200, 100}), (Box{10, 60, BlackBounds(p).x1, 100}));
  EXPECT_GT(CountBlack(p, {0, 102, 200, 122}), 20);  // the line, 2 dots below the point
}

struct RefusedCase {
  const char* name;
  Symbology symbology;
  std::string data;
  int mode = 0;
};

class RefusedBarcodeTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBarcodeTest, IsAProblemAndNotDrawn) {
  const RefusedCase& c = GetParam();
  BarcodeItem b;
  b.at = {10, 10};
  b.symbology = c.symbology;
  b.data = c.data;
  b.mode = c.mode;
  const Drawn d = Draw({b});
  EXPECT_EQ(CountBlack(d.picture), 0);
  EXPECT_TRUE(d.picture.contents.empty());
  ASSERT_EQ(d.problems.size(), 1u);
  EXPECT_NE(d.problems[0].find(std::string(SymbologyName(c.symbology))), std::string::npos)
      << d.problems[0];
  EXPECT_NE(d.problems[0].find("não desenhado"), std::string::npos) << d.problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedBarcodeTest,
    ::testing::Values(RefusedCase{"EanLetters", Symbology::Ean13, "12345ABC"},
                      RefusedCase{"EanTooLong", Symbology::Ean13, "12345678901234"},
                      RefusedCase{"EanWrongCheck", Symbology::Ean13, "5901234123458"},
                      RefusedCase{"UpcLetters", Symbology::UpcA, "0360002914X"},
                      RefusedCase{"Interleaved2of5Letters", Symbology::Interleaved2of5, "12AB"},
                      RefusedCase{"CodabarWithoutStartStop", Symbology::Codabar, "1234"},
                      RefusedCase{"Code39ControlCharacter", Symbology::Code39, "A\x01"},
                      RefusedCase{"QrTooLong", Symbology::Qr, std::string(8000, 'x')},
                      RefusedCase{"Gs1WithoutIdentifiers", Symbology::Gs1_128, "ABC"},
                      RefusedCase{"MaxiCodeBadPrimary", Symbology::MaxiCode, "AB", 2},
                      RefusedCase{"Empty", Symbology::Code128, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureSizeTest, PrinterWidthAndTheLengthTheDrawingNeeds) {
  LabelFormat format;
  format.items = {Filled({10, 10}, 20, 290)};
  const Drawn d = Draw(format);
  EXPECT_EQ(d.picture.width, kDefaultWidthDots);
  EXPECT_EQ(d.picture.height, 300);
  EXPECT_FALSE(d.picture.sizeFromJob);
  EXPECT_FALSE(d.picture.clipped);
  EXPECT_TRUE(d.problems.empty());

  format.items.clear();
  EXPECT_EQ(Draw(format).picture.height, kDotsPerInch);
}

TEST(PictureSizeTest, ClippedAtTheLabelAndTheMaximumAndSaid) {
  LabelFormat outside;
  outside.width = 100;
  outside.length = 100;
  outside.items = {Filled({90, 90}, 20, 20)};
  const Drawn o = Draw(outside);
  EXPECT_TRUE(o.picture.clipped);
  EXPECT_EQ(o.problems.size(), 1u);
  EXPECT_EQ(BlackBounds(o.picture), (Box{90, 90, 100, 100}));

  LabelFormat huge;
  huge.width = 5000;
  huge.items = {Filled({0, 0}, 10, 100'000)};
  const Drawn h = Draw(huge);
  EXPECT_EQ(h.picture.width, kMaxWidthDots);
  EXPECT_EQ(h.picture.height, kMaxLengthDots);
  EXPECT_TRUE(h.picture.clipped);
  EXPECT_GE(h.problems.size(), 2u);
}

TEST(PictureSizeTest, UpsideDownTurnsTheWholeLabel) {
  LabelFormat format;
  format.width = 100;
  format.length = 50;
  format.upsideDown = true;
  format.items = {Marker({0, 0}), CellText({0, 0}, "X")};
  const LabelPicture p = Draw(format).picture;
  EXPECT_TRUE(test::Black(p, 99, 49));
  ASSERT_EQ(p.contents.size(), 1u);
  EXPECT_EQ(p.contents[0].x, 90);
  EXPECT_EQ(p.contents[0].y, 30);
}

TEST(ContentsTest, ReadingOrderIsTopToBottomThenLeftToRightWithinALine) {
  const Drawn d = Draw({CellText({100, 103}, "C"), CellText({10, 100}, "B"),
                        CellText({10, 10}, "A"), CellText({150, 50}, "D")},
                       400, 400);
  std::string order;
  for (const FoundContent& c : d.picture.contents) order += c.text;
  EXPECT_EQ(order, "ADBC");
}

}  // namespace
}  // namespace kalvero::render
