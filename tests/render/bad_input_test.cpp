// Input that would hurt a careless renderer: each case is drawn without a crash, within the
// picture's bounds, and (run under the sanitizers in preset native-debug) without undefined
// behaviour or a leak.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/raster.h"

namespace kalvero::render {
namespace {

constexpr std::size_t kLargestPicture =
    static_cast<std::size_t>(kMaxWidthDots) * static_cast<std::size_t>(kMaxLengthDots);

void ExpectBounded(const LabelPicture& p) {
  EXPECT_GT(p.width, 0);
  EXPECT_GT(p.height, 0);
  EXPECT_LE(p.width, kMaxWidthDots);
  EXPECT_LE(p.height, kMaxLengthDots);
  EXPECT_EQ(p.pixels.size(),
            static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
}

std::string Garbage(std::size_t bytes, std::string start = "") {
  std::mt19937 random(42);
  std::string job = std::move(start);
  job.reserve(bytes);
  while (job.size() < bytes) job.push_back(static_cast<char>(random() & 0xFF));
  return job;
}

std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct JobCase {
  const char* name;
  std::string job;
  bool problem;  // a problem must be named
};

void PrintTo(const JobCase& c, std::ostream* out) {
  *out << c.name;
}

class BadJobTest : public ::testing::TestWithParam<JobCase> {};

TEST_P(BadJobTest, IsDrawnWithinBoundsAndItsProblemsNamed) {
  const Preview preview = PreviewLabelJob(GetParam().job);
  std::size_t pictures = 0;
  for (const LabelPicture& p : preview.labels) {
    ExpectBounded(p);
    pictures += p.pixels.size();
  }
  EXPECT_LE(pictures, 256u * 1024 * 1024 + kLargestPicture);
  if (GetParam().problem) {
    EXPECT_FALSE(preview.problems.empty());
  }
}

const std::string kFiftyMegabytes = Garbage(50u << 20);

INSTANTIATE_TEST_SUITE_P(
    Jobs, BadJobTest,
    ::testing::Values(
        JobCase{"Garbage50MB", kFiftyMegabytes, false},
        JobCase{"ZplGarbage", Garbage(8u << 20, "^XA"), false},
        JobCase{"PplaGarbage", Garbage(8u << 20, "\x02L\r"), false},
        JobCase{"PplbGarbage", Garbage(8u << 20, "N\nA10,10,0,3,1,1,N,\"x\"\n"), false},
        JobCase{"LargerThanAJob", std::string(kMaxJobBytes + 10, ' '), true},
        JobCase{"ZplHugeBox", "^XA^FO0,0^GB1000000000,1000000000,1000000000^FS^XZ", true},
        JobCase{"PplbHugeBox", "N\nX0,0,999999999,999999999,999999999\nP1\n", true},
        JobCase{"PplaHugeBox", "\x02L\r1X1100000000000b9999999999999999\rE\r", false},
        JobCase{"ZplOverflowingNumbers",
                "^XA^FO99999999999999999999,-5^GB-5,99999999999999999999^FS"
                "^FO-2147483648,2147483647^A0N,99999999999,-1^FDx^FS^PQ99999999999^XZ",
                false},
        JobCase{"PplbOverflowingNumbers",
                "N\nA-99999999999,99999999999,7,9,99999,99999,N,\"x\"\nP-1\n", false},
        JobCase{"ZplRefusedBarcode", "^XA^FO10,10^BEN,100,Y,N^FDABC^FS^XZ", true},
        JobCase{"PplbRefusedBarcode", "N\nB10,10,0,E30,2,2,50,B,\"12AB\"\nP1\n", true},
        JobCase{"ZplGraphicLies", "^XA^FO0,0^GFA,100000,100000,100,FFFF^FS^XZ", false},
        JobCase{"ZplGraphicHuge", "^XA^FO0,0^GFA,99999999,99999999,99999,FF^FS^XZ", false},
        JobCase{"PplbGraphicLies", "N\nGW0,0,100,10000,\xFF\xFF\nP1\n", true},
        JobCase{"ZplHugeText", "^XA^FO0,0^A0N,32000,32000^FDWWWWWWWWWWWWWWWWWWWW^FS^XZ", true},
        JobCase{"PplbHugeText", "N\nA0,0,0,5,24,24,R,\"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\"\nP1\n",
                true},
        JobCase{"ZplThousandsOfFullBoxes",
                "^XA^LL6000" + Repeated("^FO0,0^GB1726,6000,6000^FR^FS", 20'000) + "^XZ", true},
        JobCase{"ZplHundredsOfLargeQrCodes",
                "^XA" + Repeated("^FO0,0^BQN,2,10^FDMA," + std::string(2'000, '7') + "^FS", 300) +
                    "^XZ",
                true},
        JobCase{"ZplHundredsOfLongLabels",
                Repeated("^XA^LL6090^PW1726^FO0,0^GB10,10,10^FS^XZ", 400), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ItemCase {
  const char* name;
  Item item;
};

void PrintTo(const ItemCase& c, std::ostream* out) {
  *out << c.name;
}

class BadItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(BadItemTest, IsDrawnWithinTheLabel) {
  LabelFormat format;
  format.items = {GetParam().item, GetParam().item};
  RenderBudget budget;
  std::vector<std::string> problems;
  ExpectBounded(RenderLabel(format, budget, problems));
  format.width = INT_MAX;
  format.length = INT_MAX;
  ExpectBounded(RenderLabel(format, budget, problems));
  format.width = INT_MIN;
  format.length = -1;
  ExpectBounded(RenderLabel(format, budget, problems));
}

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TextItem HugeText() {
  TextItem t;
  t.at = {kMin, kMax, Anchor::BaselineLeft, Rotation::R90};
  t.text = std::string(1'000'000, 'W');
  t.font = CellFont{kMax, kMax, kMax, true};
  t.widthMultiplier = kMax;
  t.heightMultiplier = kMin;
  t.reverse = true;
  return t;
}

TextItem HugeBlock() {
  TextItem t;
  t.at = {0, 0};
  t.text = std::string(50'000, ' ') + "\xF0\x9F\x98\x80\xC3\xFF" + std::string(5'000, 'a');
  t.font = ScalableFont{kMax, kMax, true};
  t.block = TextBlock{1, kMax, kMin, TextBlock::Justify::Justified, kMax};
  return t;
}

BarcodeItem HugeBarcode(Symbology s, double ratio) {
  BarcodeItem b;
  b.at = {kMax, kMin, Anchor::ContentBottomLeft, Rotation::R270};
  b.symbology = s;
  b.data = "12345678";
  b.module = kMax;
  b.ratio = ratio;
  b.height = kMax;
  b.humanReadable = true;
  b.rows = kMax;
  b.columns = kMin;
  b.eccLevel = kMax;
  b.mode = kMin;
  return b;
}

BitmapItem LyingBitmap() {
  BitmapItem b;
  b.at = {kMin, kMin, Anchor::RotatedBoxTopLeft, Rotation::R180};
  b.width = kMax;
  b.height = kMax;
  b.bits = {0xFF, 0x00, 0xAA};
  b.magnifyX = kMax;
  b.magnifyY = kMax;
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Items, BadItemTest,
    ::testing::Values(
        ItemCase{"HugeBox", BoxItem{{kMin, kMin}, kMax, kMax, kMax, kMax, Ink::Xor}},
        ItemCase{"HugeRoundedBox",
                 BoxItem{{0, 0, Anchor::BaselineLeft, Rotation::R90}, kMax, 5, 2, 8}},
        ItemCase{"NegativeBox", BoxItem{{10, 10}, -5, kMin, kMin, -3}},
        ItemCase{"HugeEllipse", EllipseItem{{kMin, 0}, kMax, kMax, 1, Ink::White}},
        ItemCase{"HugeLine", LineItem{kMin, kMin, kMax, kMax, kMax}},
        ItemCase{"SteepHugeLine", LineItem{0, kMin, 1, kMax, 3}}, ItemCase{"HugeText", HugeText()},
        ItemCase{"HugeBlock", HugeBlock()},
        ItemCase{
            "FontWithoutSize",
            TextItem{
                {0, 0}, "x", CellFont{0, -1, 0, false}, 1, 1, false, Ink::Black, std::nullopt}},
        ItemCase{"HugeCode128", HugeBarcode(Symbology::Code128, 3.0)},
        ItemCase{"Code39RatioNotANumber", HugeBarcode(Symbology::Code39, std::nan(""))},
        ItemCase{"Interleaved2of5RatioNegative", HugeBarcode(Symbology::Interleaved2of5, -1e300)},
        ItemCase{"HugeQr", HugeBarcode(Symbology::Qr, 3.0)},
        ItemCase{"HugePdf417", HugeBarcode(Symbology::Pdf417, 3.0)},
        ItemCase{"HugeDataMatrix", HugeBarcode(Symbology::DataMatrix, 3.0)},
        ItemCase{"HugeMaxiCode", HugeBarcode(Symbology::MaxiCode, 3.0)},
        ItemCase{"LyingBitmap", LyingBitmap()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kalvero::render
