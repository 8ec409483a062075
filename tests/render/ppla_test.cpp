#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/interpreters.h"
#include "tests/render/interpretation_summary.h"

namespace kalvero::render {
namespace {

using namespace std::string_literals;
using testing::Summaries;

// Inch mode with a label 4.00 in long (812 dots): a row r (1/100 in) lands at y = 812 - r * 2.03.
const std::string kFourInchLabel = "\x02n\r\x02M0400\r\x02L\r";

struct PplaCase {
  const char* name;
  std::string job;
  std::vector<std::string> items;  // of the first label
};

class PplaItemsTest : public ::testing::TestWithParam<PplaCase> {};

TEST_P(PplaItemsTest, ReadsTheItems) {
  const PplaCase& c = GetParam();
  const Interpretation result = ReadPpla(c.job);
  EXPECT_EQ(result.language, Language::Ppla);
  ASSERT_FALSE(result.labels.empty());
  EXPECT_EQ(Summaries(result.labels.front()), c.items);
  EXPECT_TRUE(result.problems.empty()) << result.problems.front();
}

INSTANTIATE_TEST_SUITE_P(
    Records, PplaItemsTest,
    ::testing::Values(
        PplaCase{"RowCountsUpFromTheBottom",
                 kFourInchLabel + "121100000500010ABC\rE\r",
                 {"text 20,710 bl r0 cell 12x18 1x1 xor \"ABC\""}},
        PplaCase{"WithoutALengthTheDrawingDecides",
                 "\x02L\r121100000500010ABC\rE\r",
                 {"text 20,18 bl r0 cell 12x18 1x1 xor \"ABC\""}},
        PplaCase{"FourRotationsClockwise",
                 kFourInchLabel + "191100602000200ROTATION 1\r291100602000200ROTATION 2\r"
                                  "391100602000200ROTATION 3\r491100602000200ROTATION 4\rE\r",
                 {"text 406,406 bl r0 scalable 51/0 xor \"ROTATION 1\"",
                  "text 406,406 bl r90 scalable 51/0 xor \"ROTATION 2\"",
                  "text 406,406 bl r180 scalable 51/0 xor \"ROTATION 3\"",
                  "text 406,406 bl r270 scalable 51/0 xor \"ROTATION 4\""}},
        PplaCase{"BitmapFontCells",
                 kFourInchLabel + "101100000000000a\r131100000000000b\r161100000000000c\r"
                                  "171100000000000d\r181100000000000e\rE\r",
                 {"text 0,812 bl r0 cell 6x7 1x1 xor \"a\"",
                  "text 0,812 bl r0 cell 16x27 upper 1x1 xor \"b\"",
                  "text 0,812 bl r0 cell 36x64 upper 1x1 xor \"c\"",
                  "text 0,812 bl r0 cell 20x32 1x1 xor \"d\"",
                  "text 0,812 bl r0 cell 20x28 upper 1x1 xor \"e\""}},
        PplaCase{"MultipliersLettersAndDotSize",
                 kFourInchLabel + "12A3000000000001\rD22\r1211000000000002\rE\r",
                 {"text 0,812 bl r0 cell 12x18 10x3 xor \"1\"",
                  "text 0,812 bl r0 cell 12x18 2x2 xor \"2\""}},
        PplaCase{"Attributes",
                 kFourInchLabel + "A2\r121100000000000t\rA5\r121100000000000i\rE\r",
                 {"text 0,812 bl r0 cell 12x18 1x1 \"t\"",
                  "text 0,812 bl r0 cell 12x18 1x1 reverse \"i\""}},
        PplaCase{"RowAndColumnOffsets",
                 kFourInchLabel + "R0010\rC0020\r121100000000000x\rE\r",
                 {"text 41,792 bl r0 cell 12x18 1x1 xor \"x\""}},
        PplaCase{"ByteOrderMarkBeforeTheFirstCommand",
                 "\xEF\xBB\xBF\x02L\r121100000500010ABC\rE\r",
                 {"text 20,18 bl r0 cell 12x18 1x1 xor \"ABC\""}},
        PplaCase{"MetricUnits",
                 "\x02m\x02L\r111100001000100X\rE\r",
                 {"text 80,13 bl r0 cell 9x13 1x1 xor \"X\""}},
        PplaCase{"SmoothAndScalableFonts",
                 kFourInchLabel + "1911A0800000000s\r1911S0000000000P0180030x\rE\r",
                 {"text 0,812 bl r0 scalable 23/0 xor \"s\"",
                  "text 0,812 bl r0 scalable 51/30 xor \"x\""}},
        PplaCase{"BarcodesFromTheManual",
                 kFourInchLabel +
                     "1A3104003000260123456\r1e4201500100010C1042\r1e420150010001012AB\r"
                     "1B220000000000001234567890\r1f2200000000000789123456789\rE\r",
                 {"code Code39 528,203 bl r0 m1 r3.0 h81 hr \"123456\"",
                  "code Code128C 20,792 bl r0 m2 r2.0 h30 \"1042\"",
                  "code Code128B 20,792 bl r0 m2 r2.0 h30 \"12AB\"",
                  "code UPCA 0,812 bl r0 m2 r3.0 h102 hr \"01234567890\"",
                  "code EAN13 0,812 bl r0 m2 r3.0 h102 \"789123456789\""}},
        PplaCase{"Pdf417",
                 kFourInchLabel + "1z0000000000000F3000000PDF DATA\rE\r",
                 {"code PDF417 0,812 bl r0 m2 r3.0 h6 ecc3 0x0 mode0 \"PDF DATA\""}},
        PplaCase{"DataMatrix",
                 kFourInchLabel + "1W1c44000010001002000000000DATAMAX\rE\r",
                 {"code DataMatrix 203,609 bl r0 m4 r3.0 h50 ecc200 0x0 mode0 \"DATAMAX\""}},
        PplaCase{"DataMatrixWithByteCount",
                 kFourInchLabel +
                     "1W1C440000100010000292000000000Datamax\rprints best\r121100000000000x\rE\r",
                 {"code DataMatrix 203,609 bl r0 m4 r3.0 h50 ecc200 0x0 mode0 "
                  "\"Datamax\rprints best\"",
                  "text 0,812 bl r0 cell 12x18 1x1 xor \"x\""}},
        PplaCase{"QrAutomaticEndsWithTwoLineEnds",
                 kFourInchLabel + "1W1d4400000100010HELLO\r\r121100000000000x\rE\r",
                 {"code QR 20,792 bl r0 m8 r3.0 h50 ecc2 0x0 mode0 \"HELLO\"",
                  "text 0,812 bl r0 cell 12x18 1x1 xor \"x\""}},
        PplaCase{"QrManualSegments",
                 kFourInchLabel + "1W1D4400000100010HM,N123,AABC\rE\r",
                 {"code QR 20,792 bl r0 m8 r3.0 h50 ecc4 0x0 mode0 \"123ABC\""}},
        PplaCase{"MaxiCodeCountThatEndsTheRecord",
                 kFourInchLabel + "1U00000010001000019327895555840666ab\rc\rE\r",
                 {"code MaxiCode 203,609 bl r0 m2 r3.0 h102 \"327895555840666ab\rc\""}},
        PplaCase{"MaxiCodeDigitsThatAreNoCount",
                 kFourInchLabel + "1u0000001000100327073270\x1d\x30\x36\x38\rE\r",
                 {"code MaxiCode 203,609 bl r0 m2 r3.0 h102 \"327073270\x1d\x30\x36\x38\""}},
        PplaCase{"MaxiCodeMode",
                 kFourInchLabel + "1u0000001000100#3ABC\rE\r",
                 {"code MaxiCode 203,609 bl r0 m2 r3.0 h102 ecc0 0x0 mode3 \"ABC\""}},
        PplaCase{"LinesAndBoxFromTheManual",
                 kFourInchLabel + "1X1100000000000B400400003003\r1X1100002000000L400003\r"
                                  "1X1100000000200l00030400\rE\r",
                 {"box 0,812 bl r0 812x812 t6 xor", "box 0,406 bl r0 812x6 t6 xor",
                  "box 406,812 bl r0 6x812 t6 xor"}},
        PplaCase{"BoxWithDifferentThicknesses",
                 kFourInchLabel + "1X1100000000000B100050002005\rE\r",
                 {"box 0,812 bl r0 203x4 t4 xor", "box 0,714 bl r0 203x4 t4 xor",
                  "box 0,812 bl r0 10x102 t10 xor", "box 193,812 bl r0 10x102 t10 xor"}},
        PplaCase{"SevenBitImage",
                 "\x02IAFlogo\r800200FF\r0000FF01\r8002F00F\rFFFF\r\x02L\r"
                 "1Y1100000100010logo\r1Y2200000100010logo\rE\r",
                 {"bitmap 20,6 bl r0 16x3 mag1x1 xor 00FF00FFF00F",
                  "bitmap 20,6 bl r0 16x3 mag2x2 xor 00FF00FFF00F"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1-bit BMP of 8 x 2 dots with palette entry 0 black: the bottom row is stored first.
std::string TwoRowBmp(std::uint8_t top, std::uint8_t bottom) {
  std::string bmp(62 + 8, '\0');
  auto put = [&bmp](std::size_t at, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bmp[at + i] = static_cast<char>(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(bmp.size()), 4);
  put(10, 62, 4);
  put(14, 40, 4);
  put(18, 8, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, 1, 2);
  put(58, 0x00FFFFFF, 4);  // entry 1 white, entry 0 (at 54) black
  bmp[62] = static_cast<char>(bottom);
  bmp[66] = static_cast<char>(top);
  return bmp;
}

TEST(PplaImages, ABmpIsReadBottomUpWithItsPalette) {
  const Interpretation result =
      ReadPpla("\x02IDBlogo\r" + TwoRowBmp(0xF0, 0x0F) + "\x02L\r1Y1100000000000logo\rE\r");
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(Summaries(result.labels[0]),
            (std::vector<std::string>{"bitmap 0,2 bl r0 8x2 mag1x1 xor 0FF0"}));
  EXPECT_TRUE(result.problems.empty());
}

TEST(PplaFormats, QuantityAndWhatIsNotDrawn) {
  const Interpretation result = ReadPpla(
      "\x02L\r\nD11\r\nH10\r\n121100000500010Teste\r\nQ0002\r\nE\r\n\x02"
      "f220\r\n"
      "\x02L\r\n121100000500010Outra\r\nE\r\n");
  ASSERT_EQ(result.labels.size(), 2u);
  EXPECT_EQ(result.labels[0].copies, 2);
  EXPECT_EQ(result.labels[1].copies, 1);
  EXPECT_EQ(result.skipped, (std::vector<std::string>{"H", "STX f"}));
  EXPECT_TRUE(result.problems.empty());
}

// A Brazilian ERP's job: system commands before the format, SOH D, offsets, the smooth font
// with Windows-1252 text, and a Code 128 whose first character picks subset C.
TEST(PplaRealJobs, ErpLabelWithSohAndSystemCommands) {
  const Interpretation result = ReadPpla(
      "\x02n\r\x02M0500\r\x02O0220\r\x02V0\r\x02"
      "f220\r\x01"
      "D\x02L\rR0000\rC0010\rD11\rH14\rP3\r"
      "A2\r1911A1000800020Jo\xE3o A\xE7\xFA\x63\x61r\r1e4201500100010C1042\rQ0001\rE\r");
  ASSERT_EQ(result.labels.size(), 1u);
  const LabelFormat& label = result.labels[0];
  EXPECT_EQ(label.length, 1015);
  EXPECT_EQ(label.copies, 1);
  EXPECT_EQ(Summaries(label),
            (std::vector<std::string>{"text 61,853 bl r0 scalable 28/0 \"João Açúcar\"",
                                      "code Code128C 41,995 bl r0 m2 r2.0 h30 \"1042\""}));
  EXPECT_EQ(result.skipped,
            (std::vector<std::string>{"STX O", "STX V", "STX f", "SOH D", "H", "P"}));
  EXPECT_TRUE(result.problems.empty());
}

TEST(PplaRealJobs, SymbolSetPc8ReadsCp437) {
  const Interpretation result = ReadPpla("\x02L\ryPC\r121100000000000\x87\x82\rE\r");
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(std::get<TextItem>(result.labels[0].items.at(0)).text, "çé");
}

struct BadCase {
  const char* name;
  std::string job;
};

class PplaBadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(PplaBadInputTest, IsReadWithinBoundsAndSaid) {
  const Interpretation result = ReadPpla(GetParam().job);
  EXPECT_FALSE(result.problems.empty());
  for (const LabelFormat& label : result.labels) {
    EXPECT_LE(label.items.size(), kMaxItemsPerLabel);
    EXPECT_LE(label.length, kMaxLengthDots);
    for (const Item& item : label.items) {
      if (const auto* code = std::get_if<BarcodeItem>(&item)) {
        EXPECT_LE(code->data.size(), kMaxBarcodeDataBytes);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, PplaBadInputTest,
    ::testing::Values(
        BadCase{"ShortRecord", "\x02L\r12110000\rE\r"},
        BadCase{"PositionNotDigits", "\x02L\r1211000ABCD0010x\rE\r"},
        BadCase{"RotationOutOfRange", "\x02L\r721100000000000x\rE\r"},
        BadCase{"HugeLength", "\x02M9999\x02L\r121100000000000x\rE\r"},
        BadCase{"FormatWithoutEnd", "\x02L\r121100000000000x\r"},
        BadCase{"DrawingPastTheLength", "\x02M0010\x02L\r121100010000000x\rE\r"},
        BadCase{"PdfCountPastTheJob", "\x02L\r1Z00000000000009999F3000000abc"},
        BadCase{"DataMatrixCountPastTheJob", "\x02L\r1W1C44000000000009999200000000abc"},
        BadCase{"DataMatrixOldEcc", "\x02L\r1W1c44000000000000800000000DM\rE\r"},
        BadCase{"QrWithOneLineEnd", "\x02L\r1W1d4400000000000HELLO\r121100000000000x\rE\r"},
        BadCase{"ImageWithoutEnd", "\x02IAFimg\r800200FF\r"},
        BadCase{"ImageBadHex", "\x02IAFimg\r8002ZZZZ\rFFFF\r"},
        BadCase{"ImageNeverLoaded", "\x02L\r1Y1100000000000nope\rE\r"},
        BadCase{"ImageFormatNotRead", "\x02IAPpcx\r\x0A\x05\x01\x02\x02L\rE\r"s},
        BadCase{"BmpTruncated", "\x02IDBlogo\rBM\x10\x00"s},
        BadCase{"Garbage", "\x02\xFF\x01\x02L\r\xFF\xFE\rE\r"},
        BadCase{"StrayText", "hello\r\x02L\rE\r"},
        BadCase{"TextPastItsBound", "\x02L\r121100000000000" + std::string(10'000, 'x') + "\rE\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PplaBounds, OneLargeImagePrintedOverAndOverStaysWithinTheBudget) {
  std::string job = "\x02IAFbig\r80D8" + std::string(2 * 216, '0') + "\r";
  for (int i = 0; i < 25; ++i) job += "0000FFFF\r";
  job += "FFFF\r\x02L\r";
  for (int i = 0; i < 10; ++i) job += "1Y1100000000000big\r";
  job += "E\r";
  const Interpretation result = ReadPpla(job);
  ASSERT_EQ(result.labels.size(), 1u);
  std::size_t bytes = 0;
  for (const Item& item : result.labels[0].items) {
    const auto& bitmap = std::get<BitmapItem>(item);
    EXPECT_EQ(bitmap.height, kMaxLengthDots);
    bytes += bitmap.bits.size();
  }
  EXPECT_LE(bytes, 4 * kMaxGraphicDots / 8);
  EXPECT_LT(result.labels[0].items.size(), 10u);
  EXPECT_EQ(result.problems.size(), 2u);  // the image cut, and the prints past the budget
}

}  // namespace
}  // namespace kalvero::render
