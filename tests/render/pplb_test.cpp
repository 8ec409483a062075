#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/interpreters.h"
#include "tests/render/interpretation_summary.h"

namespace kalvero::render {
namespace {

using namespace std::string_literals;
using testing::Has;
using testing::Summaries;

struct PplbCase {
  const char* name;
  std::string job;
  std::vector<std::string> items;  // of the first label
};

class PplbItemsTest : public ::testing::TestWithParam<PplbCase> {};

TEST_P(PplbItemsTest, ReadsTheItems) {
  const PplbCase& c = GetParam();
  const Interpretation result = ReadPplb(c.job);
  EXPECT_EQ(result.language, Language::Pplb);
  ASSERT_FALSE(result.labels.empty());
  EXPECT_EQ(Summaries(result.labels.front()), c.items);
  EXPECT_TRUE(result.problems.empty()) << result.problems.front();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PplbItemsTest,
    ::testing::Values(
        PplbCase{"TextFont1",
                 "N\nA10,20,0,1,1,1,N,\"ABC\"\nP1\n",
                 {"text 10,20 tl r0 cell 8x12 1x1 \"ABC\""}},
        PplbCase{"TextFont5TurnedReverseCrLf",
                 "N\r\nA5,6,1,5,2,3,R,\"Q\"\r\nP\r\n",
                 {"text 5,6 tl r90 cell 32x48 upper 2x3 reverse \"Q\""}},
        PplbCase{"TextFonts2To4AndTurns",
                 "N\nA0,0,2,2,1,1,N,\"a\"\nA0,0,3,3,1,1,N,\"b\"\nA0,0,0,4,8,24,N,\"c\"\nP1\n",
                 {"text 0,0 tl r180 cell 10x16 1x1 \"a\"", "text 0,0 tl r270 cell 12x20 1x1 \"b\"",
                  "text 0,0 tl r0 cell 14x24 8x24 \"c\""}},
        PplbCase{"Escapes",
                 "N\nA1,1,0,3,1,1,N,\"a \\\"b\\\", c\\\\d\"\nP1\n",
                 {"text 1,1 tl r0 cell 12x20 1x1 \"a \"b\", c\\d\""}},
        PplbCase{"ReferencePointAddsToEveryPosition",
                 "R16,8\nN\nA10,20,0,1,1,1,N,\"x\"\nLO0,0,100,2\nLS0,0,2,10,10\nP1\n",
                 {"text 26,28 tl r0 cell 8x12 1x1 \"x\"", "box 16,8 tl r0 100x2 t2",
                  "line 16,8-26,18 t2"}},
        PplbCase{"Lines",
                 "N\nLO10,20,300,4\nLE10,20,4,300\nLW0,0,50,50\nP1\n",
                 {"box 10,20 tl r0 300x4 t4", "box 10,20 tl r0 4x300 t4 xor",
                  "box 0,0 tl r0 50x50 t50 white"}},
        PplbCase{"BoxFromAnyCorner", "N\nX110,70,3,10,20\nP1\n", {"box 10,20 tl r0 100x50 t3"}},
        PplbCase{"Code39FromTheManual",
                 "N\nB10,10,0,3,3,7,200,B,\"998152-001\"\nP1\n",
                 {"code Code39 10,10 tl r0 m3 r2.3 h200 hr \"998152-001\""}},
        PplbCase{
            "OneDimensionalTable",
            "N\nB0,0,1,1C,2,2,50,N,\"1234\"\nB0,0,0,E30,3,3,80,B,\"789123456789\"\n"
            "B0,0,0,UA0,2,2,60,N,\"01234567890\"\nB0,0,0,2,2,5,40,N,\"1234\"\n"
            "B0,0,0,K,2,6,40,N,\"A123B\"\nB0,0,0,9,2,2,40,N,\"X\"\nB0,0,0,1,2,2,40,N,\"x\"\n"
            "B0,0,0,3C,2,6,40,N,\"Y\"\nB0,0,0,E80,2,2,40,N,\"1234567\"\n"
            "B0,0,0,UE0,2,2,40,N,\"123456\"\nB0,0,0,2C,2,4,40,N,\"12\"\n"
            "B0,0,0,1E,2,2,40,N,\"01\"\nP1\n",
            {"code Code128C 0,0 tl r90 m2 r1.0 h50 \"1234\"",
             "code EAN13 0,0 tl r0 m3 r1.0 h80 hr \"789123456789\"",
             "code UPCA 0,0 tl r0 m2 r1.0 h60 \"01234567890\"",
             "code I2of5 0,0 tl r0 m2 r2.5 h40 \"1234\"",
             "code Codabar 0,0 tl r0 m2 r3.0 h40 \"A123B\"",
             "code Code93 0,0 tl r0 m2 r1.0 h40 \"X\"", "code Code128 0,0 tl r0 m2 r1.0 h40 \"x\"",
             "code Code39Check 0,0 tl r0 m2 r3.0 h40 \"Y\"",
             "code EAN8 0,0 tl r0 m2 r1.0 h40 \"1234567\"",
             "code UPCE 0,0 tl r0 m2 r1.0 h40 \"123456\"",
             "code I2of5Check 0,0 tl r0 m2 r2.0 h40 \"12\"",
             "code GS1-128 0,0 tl r0 m2 r1.0 h40 \"01\""}},
        PplbCase{"QrWithOptionsRunTogether",
                 "N\nb10,10,Q,m2s5eH,\"https://kalvero\"\nP1\n",
                 {"code QR 10,10 tl r0 m5 r3.0 h50 ecc4 0x0 mode0 \"https://kalvero\""}},
        PplbCase{"QrManualInputDropsTheModeLetter",
                 "N\nb0,0,Q,iM,\"AHELLO\"\nP1\n",
                 {"code QR 0,0 tl r0 m3 r3.0 h50 ecc2 0x0 mode0 \"HELLO\""}},
        PplbCase{"DataMatrix",
                 "N\nb10,10,D,c24,r24,h6,\"ABC\"\nP1\n",
                 {"code DataMatrix 10,10 tl r0 m6 r3.0 h50 ecc200 24x24 mode0 \"ABC\""}},
        PplbCase{"Pdf417",
                 "N\nb5,5,P,400,100,s3,x3,y9,r10,l4,o1,\"PDF, 417\"\nP1\n",
                 {"code PDF417 5,5 tl r90 m3 r3.0 h9 ecc3 10x4 mode0 \"PDF, 417\""}},
        PplbCase{"MaxiCodeModeFromThePostalCode",
                 "N\nb0,0,M,\"300,076,B3H4J2,x\"\nP1\n",
                 {"code MaxiCode 0,0 tl r0 m2 r3.0 h50 ecc0 0x0 mode3 \"B3H4J2076300x\""}},
        PplbCase{"ByteOrderMarkBeforeTheFirstCommand",
                 "\xEF\xBB\xBFI8,0,001\nN\nA0,0,0,1,1,1,N,\"\x87\"\nP1\n",
                 {"text 0,0 tl r0 cell 8x12 1x1 \"ç\""}},
        PplbCase{
            "MaxiCodePrimaryMessageFirst",
            "N\nb0,0,M,m2,\"300,076,123456789,HELLO, YOU\"\nP1\n",
            {"code MaxiCode 0,0 tl r0 m2 r3.0 h50 ecc0 0x0 mode2 \"123456789076300HELLO, YOU\""}},
        PplbCase{"GraphicZeroBitsPrint",
                 "N\nGW10,20,2,2,\x00\xFF\x0F\xF0\nP1\n"s,
                 {"bitmap 10,20 tl r0 16x2 mag1x1 FF00F00F"}},
        PplbCase{"GraphicAfterLineEnd",
                 "N\r\nGW0,0,1,1\r\n\x80\r\nP1\r\n"s,
                 {"bitmap 0,0 tl r0 8x1 mag1x1 7F"}},
        PplbCase{"GraphicDataHoldingLineEnds",
                 "N\nGW0,0,1,3,\n\r\n\nLO0,0,1,1\nP1\n"s,
                 {"bitmap 0,0 tl r0 8x3 mag1x1 F5F2F5", "box 0,0 tl r0 1x1 t1"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodePageCase {
  const char* name;
  std::string job;
  std::string text;
};

class PplbCodePageTest : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(PplbCodePageTest, DecodesTheText) {
  const Interpretation result = ReadPplb(GetParam().job);
  ASSERT_EQ(result.labels.size(), 1u);
  ASSERT_EQ(result.labels[0].items.size(), 1u);
  EXPECT_EQ(std::get<TextItem>(result.labels[0].items[0]).text, GetParam().text);
}

// Without I the text is Windows-1252, as the Brazilian programs write it.
INSTANTIATE_TEST_SUITE_P(
    CodePages, PplbCodePageTest,
    ::testing::Values(
        CodePageCase{"NoIIsWindows1252", "N\nA0,0,0,3,1,1,N,\"Jo\xE3o A\xE7\xFA\x63\x61r\"\nP1\n",
                     "João Açúcar"},
        CodePageCase{"I8A", "I8,A,001\nN\nA0,0,0,3,1,1,N,\"Jo\xE3o A\xE7\xFA\x63\x61r\"\nP1\n",
                     "João Açúcar"},
        CodePageCase{"I8Cp437", "I8,0,001\nN\nA0,0,0,3,1,1,N,\"\x87\x82\xA0\"\nP1\n", "çéá"},
        CodePageCase{"I8Cp850", "I8,1,001\nN\nA0,0,0,3,1,1,N,\"Jo\xC6o\"\nP1\n", "João"},
        CodePageCase{"I8Cp860", "I8,3,001\nN\nA0,0,0,3,1,1,N,\"Jo\x84o \x87\x94\"\nP1\n",
                     "João çõ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PplbFormats, EachPrintIsALabelWithItsCopiesAndTheSettingsOutlastN) {
  const Interpretation result = ReadPplb(
      "q831\nQ224,24\nZB\nN\nA0,0,0,1,1,1,N,\"one\"\nP3\nN\nA0,0,0,1,1,1,N,\"two\"\nP\n"
      "ZT\nP2,1\n");
  ASSERT_EQ(result.labels.size(), 3u);
  EXPECT_EQ(result.labels[0].copies, 3);
  EXPECT_EQ(result.labels[1].copies, 1);
  EXPECT_EQ(result.labels[2].copies, 2);
  EXPECT_EQ(Summaries(result.labels[1]), Summaries(result.labels[2]));  // N alone clears
  EXPECT_EQ(result.labels[0].items.size(), 1u);
  for (const LabelFormat& label : result.labels) {
    EXPECT_EQ(label.width, 831);
    EXPECT_EQ(label.length, 224);
  }
  EXPECT_TRUE(result.labels[0].upsideDown);
  EXPECT_FALSE(result.labels[2].upsideDown);
}

TEST(PplbFormats, AFormatNeverPrintedIsShownWithNoCopiesAndSaid) {
  const Interpretation result = ReadPplb("N\nA0,0,0,1,1,1,N,\"x\"\n");
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(result.labels[0].copies, 0);
  EXPECT_EQ(result.problems.size(), 1u);
}

TEST(PplbFormats, NamesWhatItDoesNotDrawOnce) {
  const Interpretation result = ReadPplb(
      "S4\nD7\nOD\nJF\nrN\nf100\nN\nS3\nGG10,10,\"logo\"\nGK\"logo\"\nFK\"f\"\n"
      "A0,0,0,a,1,1,N,\"soft\"\nB0,0,0,P,2,2,40,N,\"1\"\nb0,0,Z,\"?\"\nP1\n");
  EXPECT_EQ(result.skipped, (std::vector<std::string>{"S", "D", "O", "JF", "r", "f", "GG", "GK",
                                                      "FK", "A fonte a", "B tipo P", "b tipo Z"}));
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(Summaries(result.labels[0]),
            (std::vector<std::string>{"text 0,0 tl r0 cell 12x20 1x1 \"soft\""}));
}

TEST(PplbFormats, StoredFormsAndGraphicsAreNotDrawnNorReadAsCommands) {
  const Interpretation result = ReadPplb(
      "FS\"form\"\nA0,0,0,1,1,1,N,\"in the form\"\nFE\nGM\"logo\"4\n\nLO0\nN\n"
      "A0,0,0,1,1,1,N,\"label\"\nP1\n"s);
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(Summaries(result.labels[0]),
            (std::vector<std::string>{"text 0,0 tl r0 cell 8x12 1x1 \"label\""}));
  EXPECT_TRUE(result.problems.empty());
}

// A gondola label as the Brazilian templates write it: the printer set up before N, the text in
// Windows-1252 under I8,A.
TEST(PplbRealJobs, GondolaLabel) {
  const std::string job =
      "I8,A,001\r\n\r\nQ224,024\r\nq831\r\nrN\r\nS4\r\nD7\r\nZT\r\nJF\r\nOD\r\nR16,0\r\nf100\r\n"
      "N\r\nA40,20,0,4,1,1,N,\"A\xC7\xDA\x43\x41R CRISTAL 1KG\"\r\n"
      "A40,60,0,2,1,1,N,\"C\xF3\x64: 7891234567895\"\r\n"
      "B40,100,0,E30,2,4,60,B,\"789123456789\"\r\nA500,40,0,5,2,2,N,\"R$ 4,99\"\r\nP1\r\n";
  const Interpretation result = ReadPplb(job);
  ASSERT_EQ(result.labels.size(), 1u);
  const LabelFormat& label = result.labels[0];
  EXPECT_EQ(label.width, 831);
  EXPECT_EQ(label.length, 224);
  EXPECT_EQ(label.copies, 1);
  EXPECT_EQ(Summaries(label),
            (std::vector<std::string>{"text 56,20 tl r0 cell 14x24 1x1 \"AÇÚCAR CRISTAL 1KG\"",
                                      "text 56,60 tl r0 cell 10x16 1x1 \"Cód: 7891234567895\"",
                                      "code EAN13 56,100 tl r0 m2 r2.0 h60 hr \"789123456789\"",
                                      "text 516,40 tl r0 cell 32x48 upper 2x2 \"R$ 4,99\""}));
  EXPECT_EQ(result.skipped, (std::vector<std::string>{"r", "S", "D", "JF", "O", "f"}));
  EXPECT_TRUE(result.problems.empty());
}

struct BadCase {
  const char* name;
  std::string job;
};

class PplbBadInputTest : public ::testing::TestWithParam<BadCase> {};

// Bad input never throws, stays within the model's bounds, and is said.
TEST_P(PplbBadInputTest, IsReadWithinBoundsAndSaid) {
  const Interpretation result = ReadPplb(GetParam().job);
  EXPECT_FALSE(result.problems.empty());
  for (const LabelFormat& label : result.labels) {
    EXPECT_LE(label.items.size(), kMaxItemsPerLabel);
    EXPECT_LE(label.copies, kMaxCopies);
    for (const Item& item : label.items) {
      if (const auto* bitmap = std::get_if<BitmapItem>(&item)) {
        EXPECT_LE(static_cast<std::size_t>(bitmap->width) * bitmap->height, kMaxGraphicDots);
        EXPECT_EQ(bitmap->bits.size(),
                  static_cast<std::size_t>((bitmap->width + 7) / 8) * bitmap->height);
      }
      if (const auto* text = std::get_if<TextItem>(&item)) {
        EXPECT_LE(text->text.size(), 3 * kMaxTextBytes);
        EXPECT_GE(text->at.x, 0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, PplbBadInputTest,
    ::testing::Values(
        BadCase{"TruncatedText", "N\nA10,20,0\nP1\n"},
        BadCase{"TruncatedBarcode", "N\nB10,20,0,3,2\nP1\n"},
        BadCase{"TruncatedGraphicHeader", "N\nGW10,20"},
        BadCase{"HugeNumbers", "N\nLO99999999999999999999999,5,1000000000,1000000000\nP1\n"},
        BadCase{"NegativePosition", "N\nA-5,-5,0,1,1,1,N,\"x\"\nP1\n"},
        BadCase{"HugeCopies", "N\nA0,0,0,1,1,1,N,\"x\"\nP999999999999\n"},
        BadCase{"MultiplierOutOfRange", "N\nA0,0,0,1,99,0,N,\"x\"\nP1\n"},
        BadCase{"GraphicSizeLiesPastTheJob", "N\nGW0,0,100,100,\x01\x02"s},
        BadCase{"GraphicLargerThanTheBound", "N\nGW0,0,99999,99999,\xFF\nP1\n"s},
        BadCase{"GraphicNegativeSize", "N\nGW0,0,-4,-4,\nP1\n"},
        BadCase{"Garbage", "\xFF\xFE\x00garbage\n\x01\x02\x03\n%%%\n"s},
        BadCase{"TextPastItsBound", "N\nA0,0,0,1,1,1,N,\"" + std::string(10'000, 'x') + "\"\nP1\n"},
        BadCase{"UnknownCodePage", "I8,9,001\nN\nP1\n"},
        BadCase{"StoredFormNeverEnded", "FS\"f\"\nA0,0,0,1,1,1,N,\"x\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PplbBounds, ItemsBeyondTheBoundAreCutAndSaid) {
  std::string job = "N\n";
  for (std::size_t i = 0; i <= kMaxItemsPerLabel; ++i) job += "LO0,0,1,1\n";
  job += "P1\n";
  const Interpretation result = ReadPplb(job);
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(result.labels[0].items.size(), kMaxItemsPerLabel);
  EXPECT_EQ(result.problems.size(), 1u);
}

// A size field that lies must not make the picture larger than the bytes behind it.
TEST(PplbBounds, ALyingGraphicKeepsOnlyTheRowsTheJobHolds) {
  const Interpretation one = ReadPplb("N\nGW0,0,2,2,\x00\x00\x00"s);
  ASSERT_EQ(one.labels.size(), 1u);
  const auto& bitmap = std::get<BitmapItem>(one.labels[0].items.at(0));
  EXPECT_EQ(bitmap.bits, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x00}));

  std::string job = "N\n";
  for (int i = 0; i < 1000; ++i) job += "GW0,0,215,6090,\n";
  const Interpretation many = ReadPplb(job);
  ASSERT_EQ(many.labels.size(), 1u);
  std::size_t bytes = 0;
  for (const Item& item : many.labels[0].items) bytes += std::get<BitmapItem>(item).bits.size();
  EXPECT_LE(bytes, 1000u * 215u);
}

TEST(PplbFormats, PrintingAnUnchangedLabelAgainAddsItsCopies) {
  const Interpretation result = ReadPplb("N\nA0,0,0,1,1,1,N,\"x\"\nP3\nP2\nP\n");
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(result.labels[0].copies, 6);
}

}  // namespace
}  // namespace kalvero::render
