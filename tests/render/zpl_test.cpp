#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/interpreters.h"
#include "render/zpl_graphic.h"

namespace kalvero::render {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A literal with the NUL bytes it holds.
template <std::size_t N>
std::string Raw(const char (&bytes)[N]) {
  return std::string(bytes, N - 1);
}

bool Has(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

bool AnyContains(const std::vector<std::string>& list, const std::string& part) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

// The only item of the only label, of the kind the test expects.
template <typename T>
T Only(const std::string& job) {
  const Interpretation r = ReadZpl(job);
  EXPECT_EQ(r.language, Language::Zpl);
  if (r.labels.size() != 1 || r.labels[0].items.size() != 1 ||
      !std::holds_alternative<T>(r.labels[0].items[0])) {
    ADD_FAILURE() << "not one item of the kind expected in: " << job;
    return T{};
  }
  return std::get<T>(r.labels[0].items[0]);
}

// ---- text fields ----

struct TextCase {
  const char* name;
  std::string job;
  Placement at;
  bool cell;  // CellFont, else ScalableFont
  int sizeA;  // cell: cellWidth; scalable: height
  int sizeB;  // cell: cellHeight; scalable: width
  int widthMultiplier;
  int heightMultiplier;
  std::string text;
};

class ZplTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ZplTextTest, PlacesTheFieldInItsFont) {
  const TextCase& c = GetParam();
  const TextItem t = Only<TextItem>(c.job);
  EXPECT_EQ(t.at.x, c.at.x);
  EXPECT_EQ(t.at.y, c.at.y);
  EXPECT_EQ(t.at.anchor, c.at.anchor);
  EXPECT_EQ(t.at.rotation, c.at.rotation);
  EXPECT_EQ(t.text, c.text);
  if (c.cell) {
    ASSERT_TRUE(std::holds_alternative<CellFont>(t.font));
    EXPECT_EQ(std::get<CellFont>(t.font).cellWidth, c.sizeA);
    EXPECT_EQ(std::get<CellFont>(t.font).cellHeight, c.sizeB);
    EXPECT_EQ(t.widthMultiplier, c.widthMultiplier);
    EXPECT_EQ(t.heightMultiplier, c.heightMultiplier);
  } else {
    ASSERT_TRUE(std::holds_alternative<ScalableFont>(t.font));
    EXPECT_EQ(std::get<ScalableFont>(t.font).height, c.sizeA);
    EXPECT_EQ(std::get<ScalableFont>(t.font).width, c.sizeB);
  }
}

constexpr Anchor kBox = Anchor::RotatedBoxTopLeft;
constexpr Anchor kBaseline = Anchor::BaselineLeft;
constexpr Anchor kBottom = Anchor::ContentBottomLeft;

INSTANTIATE_TEST_SUITE_P(
    Fields, ZplTextTest,
    ::testing::Values(
        // No ^A: the power-up font A, at its base cell.
        TextCase{"DefaultFontA",
                 "^XA^FO10,20^FDABC^FS^XZ",
                 {10, 20, kBox, Rotation::R0},
                 true,
                 6,
                 9,
                 1,
                 1,
                 "ABC"},
        TextCase{"Scalable",
                 "^XA^FO10,20^A0N,50,40^FDX^FS^XZ",
                 {10, 20, kBox, Rotation::R0},
                 false,
                 50,
                 40,
                 1,
                 1,
                 "X"},
        TextCase{"ScalableHeightOnly",
                 "^XA^FO0,0^A0N,50^FDX^FS^XZ",
                 {0, 0, kBox, Rotation::R0},
                 false,
                 50,
                 0,
                 1,
                 1,
                 "X"},
        TextCase{"ScalableDefaults",
                 "^XA^FO0,0^A0^FDX^FS^XZ",
                 {0, 0, kBox, Rotation::R0},
                 false,
                 15,
                 12,
                 1,
                 1,
                 "X"},
        // Bitmap fonts scale by whole multiples: 36/18 = 2, 30/10 = 3.
        TextCase{"BitmapMultiples",
                 "^XA^FO5,5^ADN,36,30^FDX^FS^XZ",
                 {5, 5, kBox, Rotation::R0},
                 true,
                 12,
                 18,
                 3,
                 2,
                 "X"},
        TextCase{"BitmapHeightOnlyScalesBoth",
                 "^XA^FO5,5^AGN,120^FDX^FS^XZ",
                 {5, 5, kBox, Rotation::R0},
                 true,
                 48,
                 60,
                 2,
                 2,
                 "X"},
        TextCase{"BitmapRounded",
                 "^XA^FO5,5^AAN,14,8^FDX^FS^XZ",
                 {5, 5, kBox, Rotation::R0},
                 true,
                 6,
                 9,
                 2,
                 2,
                 "X"},
        TextCase{
            "FontE", "^XA^FO1,2^AE^FDX^FS^XZ", {1, 2, kBox, Rotation::R0}, true, 20, 28, 1, 1, "X"},
        TextCase{
            "FontH", "^XA^FO1,2^AH^FDX^FS^XZ", {1, 2, kBox, Rotation::R0}, true, 19, 21, 1, 1, "X"},
        TextCase{"UnknownFontIsScalable",
                 "^XA^FO1,2^AQN,30,20^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R0},
                 false,
                 30,
                 20,
                 1,
                 1,
                 "X"},
        TextCase{"NamedFontIsScalable",
                 "^XA^FO1,2^A@N,40,30,E:ARIAL.TTF^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R0},
                 false,
                 40,
                 30,
                 1,
                 1,
                 "X"},
        TextCase{"DownloadedLetterIsScalable",
                 "^XA^CWA,E:ARIAL.TTF^FO1,2^AAN,40,30^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R0},
                 false,
                 40,
                 30,
                 1,
                 1,
                 "X"},
        TextCase{"TypesetTextOnItsBaseline",
                 "^XA^FT100,200^A0N,30^FDX^FS^XZ",
                 {100, 200, kBaseline, Rotation::R0},
                 false,
                 30,
                 0,
                 1,
                 1,
                 "X"},
        TextCase{"RotationR",
                 "^XA^FO1,2^A0R,30,30^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R90},
                 false,
                 30,
                 30,
                 1,
                 1,
                 "X"},
        TextCase{"RotationI",
                 "^XA^FO1,2^A0I,30,30^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R180},
                 false,
                 30,
                 30,
                 1,
                 1,
                 "X"},
        TextCase{"RotationB",
                 "^XA^FO1,2^A0B,30,30^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R270},
                 false,
                 30,
                 30,
                 1,
                 1,
                 "X"},
        TextCase{"FieldDefaultRotation",
                 "^XA^FWB^FO1,2^A0,30,30^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R270},
                 false,
                 30,
                 30,
                 1,
                 1,
                 "X"},
        TextCase{"ChangeFontDefault",
                 "^XA^CF0,60^FO1,2^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R0},
                 false,
                 60,
                 0,
                 1,
                 1,
                 "X"},
        TextCase{"ChangeFontBitmap",
                 "^XA^CFD,36^FO1,2^FDX^FS^XZ",
                 {1, 2, kBox, Rotation::R0},
                 true,
                 12,
                 18,
                 2,
                 2,
                 "X"},
        TextCase{"LabelHomeAdds",
                 "^XA^LH30,40^FO10,20^A0N,20^FDX^FS^XZ",
                 {40, 60, kBox, Rotation::R0},
                 false,
                 20,
                 0,
                 1,
                 1,
                 "X"},
        // Line breaks inside the data are there for reading only.
        TextCase{"DataOverLines",
                 "^XA^FO0,0^A0N,20\r\n^FD\r\n0100\r\n1000\r\n^FS^XZ",
                 {0, 0, kBox, Rotation::R0},
                 false,
                 20,
                 0,
                 1,
                 1,
                 "01001000"},
        TextCase{"FieldVariable",
                 "^XA^FO0,0^A0N,20^FVVAR^FS^XZ",
                 {0, 0, kBox, Rotation::R0},
                 false,
                 20,
                 0,
                 1,
                 1,
                 "VAR"},
        TextCase{"SerialStart",
                 "^XA^FO0,0^A0N,20^SN001,1,Y^FS^XZ",
                 {0, 0, kBox, Rotation::R0},
                 false,
                 20,
                 0,
                 1,
                 1,
                 "001"},
        TextCase{"SpacesBetweenCommands",
                 "^XA ^FO 50,60 ^A0N,20,20 ^FDA B^FS ^XZ",
                 {50, 60, kBox, Rotation::R0},
                 false,
                 20,
                 20,
                 1,
                 1,
                 "A B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZplText, BlockCarriesItsLayoutAndLineBreaks) {
  const TextItem t = Only<TextItem>("^XA^FO10,10^A0N,20^FB400,3,5,C,2^FDUM\\&DOIS^FS^XZ");
  ASSERT_TRUE(t.block.has_value());
  EXPECT_EQ(t.block->width, 400);
  EXPECT_EQ(t.block->maxLines, 3);
  EXPECT_EQ(t.block->lineSpacing, 5);
  EXPECT_EQ(t.block->justify, TextBlock::Justify::Center);
  EXPECT_EQ(t.block->hangingIndent, 2);
  EXPECT_EQ(t.text, "UM\nDOIS");
}

TEST(ZplText, ReverseFieldsInvert) {
  EXPECT_EQ(Only<TextItem>("^XA^FO0,0^FR^FDX^FS^XZ").ink, Ink::Xor);
  // ^LRY holds until ^LRN, from one field to the next and into the next format.
  const Interpretation r =
      ReadZpl("^XA^LRY^FO0,0^FDA^FS^FO0,0^GB10,10,1^FS^XZ^XA^FO0,0^FDB^FS^LRN^FO0,0^FDC^FS^XZ");
  ASSERT_EQ(r.labels.size(), 2u);
  ASSERT_EQ(r.labels[0].items.size(), 2u);
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[0]).ink, Ink::Xor);
  EXPECT_EQ(std::get<BoxItem>(r.labels[0].items[1]).ink, Ink::Xor);
  ASSERT_EQ(r.labels[1].items.size(), 2u);
  EXPECT_EQ(std::get<TextItem>(r.labels[1].items[0]).ink, Ink::Xor);
  EXPECT_EQ(std::get<TextItem>(r.labels[1].items[1]).ink, Ink::Black);
}

// ---- formats, label settings, prefixes ----

TEST(ZplFormats, EachFormatIsALabelAndTextOutsideIsIgnored) {
  const Interpretation r = ReadZpl(
      "\xEF\xBB\xBFlixo antes\r\n^XA^MCY^XZ\r\nlixo^FDfora^FS\r\n"
      "^XA^PW812^LL1218^PQ3,0,1,Y^FO0,0^FDUM^FS^XZ"
      "^XA^POI^FO0,0^FDDOIS^FS^XZ texto depois");
  ASSERT_EQ(r.labels.size(), 3u);
  EXPECT_TRUE(r.labels[0].items.empty());
  EXPECT_EQ(r.labels[1].width, 812);
  EXPECT_EQ(r.labels[1].length, 1218);
  EXPECT_EQ(r.labels[1].copies, 3);
  EXPECT_FALSE(r.labels[1].upsideDown);
  ASSERT_EQ(r.labels[1].items.size(), 1u);
  EXPECT_EQ(std::get<TextItem>(r.labels[1].items[0]).text, "UM");
  // Label settings are the printer's: they hold in the next format; copies do not.
  EXPECT_EQ(r.labels[2].width, 812);
  EXPECT_EQ(r.labels[2].copies, 1);
  EXPECT_TRUE(r.labels[2].upsideDown);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_TRUE(Has(r.skipped, "^MC"));
}

TEST(ZplFormats, PrefixAndDelimiterChanges) {
  // ^CC and ~CT change the prefixes, ^CD the delimiter; each holds until changed again.
  const Interpretation r =
      ReadZpl("^XA^CC+\n+FO10;20+FDA^B+FS+CD;\n+FO30;40+FDB+FS~CT#+CC^^FO5,6^FDC^FS#SD20^XZ");
  ASSERT_EQ(r.labels.size(), 1u);
  ASSERT_EQ(r.labels[0].items.size(), 3u);
  // Before ^CD the delimiter is still ',' so "10;20" reads as x = 10.
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[0]).at.x, 10);
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[0]).text, "A^B");
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[1]).at.x, 30);
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[1]).at.y, 40);
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[2]).at.x, 5);
  EXPECT_TRUE(Has(r.skipped, "~SD"));
}

TEST(ZplFormats, SkippedCommandsAreNamedOnceInOrder) {
  const Interpretation r = ReadZpl(
      "~JA~SD15^XA^MMT^MNY^MMT^FO0,0^BON,5^FDAZTEC^FS^FO0,0^A@N,20,20,E:X.TTF^FDY^FS^XZ~SD15");
  const std::vector<std::string> expected = {"~JA", "~SD", "^MM", "^MN", "^BO", "^A@"};
  EXPECT_EQ(r.skipped, expected);
  ASSERT_EQ(r.labels.size(), 1u);
  // The code it does not draw leaves no item; the text in a named font is drawn scalable.
  ASSERT_EQ(r.labels[0].items.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TextItem>(r.labels[0].items[0]));
}

TEST(ZplFormats, CommentsAreNotDrawn) {
  const Interpretation r = ReadZpl("^XA^FXcomentario ^FO0,0^FDX^FS^XZ");
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_EQ(r.labels[0].items.size(), 1u);
  EXPECT_TRUE(r.skipped.empty());
}

TEST(ZplFormats, StoredFormatIsRecalledWithItsVariables) {
  const Interpretation r = ReadZpl(
      "^XA^DFR:ETIQ.ZPL^FS^FO10,10^GB100,50,2^FS^FO20,20^A0N,30^FN1^FDpadrao^FS"
      "^FO20,60^BCN,40^FN2^FS^XZ"
      "^XA^XFR:ETIQ.ZPL^FS^FN1^FDCliente^FS^FN2^FD12345^FS^PQ2^XZ");
  ASSERT_EQ(r.labels.size(), 1u);  // the stored format itself is not printed
  const LabelFormat& label = r.labels[0];
  EXPECT_EQ(label.copies, 2);
  ASSERT_EQ(label.items.size(), 3u);
  EXPECT_EQ(std::get<BoxItem>(label.items[0]).width, 100);
  const TextItem& text = std::get<TextItem>(label.items[1]);
  EXPECT_EQ(text.text, "Cliente");
  EXPECT_EQ(text.at.x, 20);
  EXPECT_EQ(std::get<ScalableFont>(text.font).height, 30);
  const BarcodeItem& code = std::get<BarcodeItem>(label.items[2]);
  EXPECT_EQ(code.data, "12345");
  EXPECT_EQ(code.at.y, 60);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_TRUE(AnyContains(ReadZpl("^XA^XFNADA^FS^XZ").problems, "NADA"));
}

TEST(ZplFormats, GraphicSymbols) {
  const TextItem t = Only<TextItem>("^XA^FO5,5^GSN,40,40^FDB^FS^XZ");
  EXPECT_EQ(t.text, "©");
  EXPECT_EQ(std::get<ScalableFont>(t.font).height, 40);
  const Interpretation ul = ReadZpl("^XA^FO5,5^GSN,40,40^FDD^FS^XZ");
  ASSERT_EQ(ul.labels.size(), 1u);
  EXPECT_TRUE(ul.labels[0].items.empty());
  EXPECT_TRUE(Has(ul.skipped, "^GS"));
}

// ---- code pages and ^FH ----

struct CodePageCase {
  const char* name;
  std::string job;
  std::string text;
};

class ZplCodePageTest : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(ZplCodePageTest, DecodesTheFieldFromItsCodePage) {
  EXPECT_EQ(Only<TextItem>(GetParam().job).text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Accents, ZplCodePageTest,
    ::testing::Values(
        CodePageCase{"NoCiIsWindows1252", "^XA^FO0,0^FDJo\xE3o A\xE7\xFA\x63\x61r^FS^XZ",
                     "João Açúcar"},
        CodePageCase{"Ci0IsCp850", "^XA^CI0^FO0,0^FDJo\xC6o A\x87\xA3\x63\x61r^FS^XZ",
                     "João Açúcar"},
        CodePageCase{"Ci13IsCp850", "^XA^CI13^FO0,0^FDJo\xC6o^FS^XZ", "João"},
        CodePageCase{"Ci27IsWindows1252", "^XA^CI27^FO0,0^FDJo\xE3o A\xE7\xFA\x63\x61r^FS^XZ",
                     "João Açúcar"},
        CodePageCase{"Ci28IsUtf8", "^XA^CI28^FO0,0^FDJo\xC3\xA3o A\xC3\xA7\xC3\xBA\x63\x61r^FS^XZ",
                     "João Açúcar"},
        CodePageCase{"Utf8WithoutCiReadAsWindows1252", "^XA^FO0,0^FDJo\xC3\xA3o^FS^XZ", "JoÃ£o"},
        CodePageCase{"HexEscapes", "^XA^CI28^FO0,0^FH^FDJo_C3_A3o _5F_4^FS^XZ", "João __4"},
        CodePageCase{"HexEscapesOwnIndicator", "^XA^FO0,0^FH\\^FDA\\E7\\e3o^FS^XZ", "Ação"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZplCodePages, HexEscapesBelongToOneField) {
  const Interpretation r = ReadZpl("^XA^FO0,0^FH^FD_41^FS^FO0,0^FD_41^FS^XZ");
  ASSERT_EQ(r.labels.size(), 1u);
  ASSERT_EQ(r.labels[0].items.size(), 2u);
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[0]).text, "A");
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[1]).text, "_41");
}

TEST(ZplCodePages, UnknownCodePageIsSaid) {
  const Interpretation r = ReadZpl("^XA^CI15^FO0,0^FD\xE3^FS^XZ");
  EXPECT_TRUE(AnyContains(r.problems, "^CI15"));
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_EQ(std::get<TextItem>(r.labels[0].items[0]).text, "ã");
}

// ---- bar codes ----

struct BarcodeCase {
  const char* name;
  std::string job;
  Symbology symbology;
  std::string data;
  Rotation rotation;
  int module;
  int height;
  bool humanReadable;
};

class ZplBarcodeTest : public ::testing::TestWithParam<BarcodeCase> {};

TEST_P(ZplBarcodeTest, ReadsSymbologyAndData) {
  const BarcodeCase& c = GetParam();
  const BarcodeItem b = Only<BarcodeItem>(c.job);
  EXPECT_EQ(b.symbology, c.symbology);
  EXPECT_EQ(b.data, c.data);
  EXPECT_EQ(b.at.rotation, c.rotation);
  EXPECT_EQ(b.module, c.module);
  EXPECT_EQ(b.height, c.height);
  EXPECT_EQ(b.humanReadable, c.humanReadable);
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, ZplBarcodeTest,
    ::testing::Values(
        BarcodeCase{"Code128DefaultsToB", "^XA^BY3^FO10,10^BCN,100^FDCODE128^FS^XZ",
                    Symbology::Code128B, "CODE128", Rotation::R0, 3, 100, true},
        BarcodeCase{"Code128StartB", "^XA^FO10,10^BCN,80,N^FD>:CODE128^FS^XZ", Symbology::Code128B,
                    "CODE128", Rotation::R0, 2, 80, false},
        BarcodeCase{"Code128StartA", "^XA^FO10,10^BCN,80^FD>9ABC^FS^XZ", Symbology::Code128A, "ABC",
                    Rotation::R0, 2, 80, true},
        BarcodeCase{"Code128StartCPairs", "^XA^FO10,10^BCR,80^FD>;1234D5678^FS^XZ",
                    Symbology::Code128C, "12345678", Rotation::R90, 2, 80, true},
        BarcodeCase{"Code128CDropsBadPair", "^XA^FO10,10^BC,80^FD>;122D34^FS^XZ",
                    Symbology::Code128C, "1234", Rotation::R0, 2, 80, true},
        BarcodeCase{"Code128SwitchesIsAuto", "^XA^FO10,10^BC,80^FD>;1234>6AB^FS^XZ",
                    Symbology::Code128, "1234AB", Rotation::R0, 2, 80, true},
        BarcodeCase{"Code128EscapedCharacters", "^XA^FO10,10^BC,80^FDA><B>0C>=D^FS^XZ",
                    Symbology::Code128B, "A>B^C~D", Rotation::R0, 2, 80, true},
        BarcodeCase{"Code128Fnc1IsGs1", "^XA^FO10,10^BC,80^FD>;>80112345678901231>810>6ABC^FS^XZ",
                    Symbology::Gs1_128,
                    "0112345678901231\x1D"
                    "10ABC",
                    Rotation::R0, 2, 80, true},
        BarcodeCase{"Code128ModeDParentheses",
                    "^XA^FO10,10^BCN,80,Y,N,N,D^FD(01)12345678901231 (10)ABC^FS^XZ",
                    Symbology::Gs1_128, "(01)12345678901231(10)ABC", Rotation::R0, 2, 80, true},
        BarcodeCase{"Code128ModeU", "^XA^FO10,10^BCN,80,Y,N,N,U^FD0012345678901234567^FS^XZ",
                    Symbology::Gs1_128, "00123456789012345675", Rotation::R0, 2, 80, true},
        BarcodeCase{"Code128ModeAuto", "^XA^FO10,10^BCN,80,Y,N,N,A^FDabc123456^FS^XZ",
                    Symbology::Code128, "abc123456", Rotation::R0, 2, 80, true},
        BarcodeCase{"Code39", "^XA^BY2,3,60^FO0,0^B3N,N,,Y^FD123ABC^FS^XZ", Symbology::Code39,
                    "123ABC", Rotation::R0, 2, 60, true},
        BarcodeCase{"Code39Check", "^XA^FO0,0^B3I,Y,50,N^FDX^FS^XZ", Symbology::Code39WithCheck,
                    "X", Rotation::R180, 2, 50, false},
        BarcodeCase{"Ean13", "^XA^FO0,0^BEN,70,Y,N^FD789012345678^FS^XZ", Symbology::Ean13,
                    "789012345678", Rotation::R0, 2, 70, true},
        BarcodeCase{"Ean8", "^XA^FO0,0^B8B,70^FD1234567^FS^XZ", Symbology::Ean8, "1234567",
                    Rotation::R270, 2, 70, true},
        BarcodeCase{"UpcA", "^XA^FO0,0^BUN,70^FD01234567890^FS^XZ", Symbology::UpcA, "01234567890",
                    Rotation::R0, 2, 70, true},
        BarcodeCase{"UpcE", "^XA^FO0,0^B9N,70^FD1234567^FS^XZ", Symbology::UpcE, "1234567",
                    Rotation::R0, 2, 70, true},
        BarcodeCase{"Interleaved", "^XA^FO0,0^B2N,70,N^FD123456^FS^XZ", Symbology::Interleaved2of5,
                    "123456", Rotation::R0, 2, 70, false},
        BarcodeCase{"InterleavedCheck", "^XA^FO0,0^B2N,70,Y,N,Y^FD12345^FS^XZ",
                    Symbology::Interleaved2of5WithCheck, "12345", Rotation::R0, 2, 70, true},
        BarcodeCase{"CodabarStartStop", "^XA^FO0,0^BKN,N,70,Y,N,B,D^FD12345^FS^XZ",
                    Symbology::Codabar, "B12345D", Rotation::R0, 2, 70, true},
        BarcodeCase{"Code93", "^XA^FO0,0^BAN,70^FDCODE93^FS^XZ", Symbology::Code93, "CODE93",
                    Rotation::R0, 2, 70, true},
        BarcodeCase{"QrAutomatic", "^XA^FO0,0^BQN,2,5^FDQA,DADOS 123^FS^XZ", Symbology::Qr,
                    "DADOS 123", Rotation::R0, 5, 10, false},
        BarcodeCase{"QrManualAlphanumeric", "^XA^FO0,0^BQN,2,4^FDMM,AAC-42^FS^XZ", Symbology::Qr,
                    "AC-42", Rotation::R0, 4, 10, false},
        BarcodeCase{"QrManualBytes", "^XA^FO0,0^BQ^FDLM,B0005a,b,c^FS^XZ", Symbology::Qr, "a,b,c",
                    Rotation::R0, 2, 10, false},
        BarcodeCase{"DataMatrixEscapes", "^XA^FO0,0^BXN,6,200^FD_1010123_1_d065__^FS^XZ",
                    Symbology::DataMatrix,
                    "010123\x1D"
                    "A_",
                    Rotation::R0, 6, 10, false},
        BarcodeCase{"Pdf417", "^XA^BY2,3,8^FO0,0^B7N,6,3,5^FDPDF DATA^FS^XZ", Symbology::Pdf417,
                    "PDF DATA", Rotation::R0, 2, 6, false},
        BarcodeCase{"MaxiCode", "^XA^FO0,0^BD3^FH^FD_5B)>_1E01^FS^XZ", Symbology::MaxiCode,
                    "[)>\x1E"
                    "01",
                    Rotation::R0, 2, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZplBarcodes, OptionsOfTheTwoDimensionalCodes) {
  const BarcodeItem qr = Only<BarcodeItem>("^XA^FO0,0^BQN,2,3,L^FDHA,X^FS^XZ");
  EXPECT_EQ(qr.eccLevel, 4);  // the field data's H wins over ^BQ's L
  const BarcodeItem pdf = Only<BarcodeItem>("^XA^FO0,0^B7N,4,5,6,20^FDX^FS^XZ");
  EXPECT_EQ(pdf.eccLevel, 5);
  EXPECT_EQ(pdf.columns, 6);
  EXPECT_EQ(pdf.rows, 20);
  const BarcodeItem dm = Only<BarcodeItem>("^XA^FO0,0^BXN,4,200,16,16^FDX^FS^XZ");
  EXPECT_EQ(dm.eccLevel, 200);
  EXPECT_EQ(dm.columns, 16);
  EXPECT_EQ(dm.rows, 16);
  EXPECT_EQ(Only<BarcodeItem>("^XA^FO0,0^BD^FDX^FS^XZ").mode, 2);
  const BarcodeItem above = Only<BarcodeItem>("^XA^FO0,0^BCN,50,Y,Y^FDX^FS^XZ");
  EXPECT_TRUE(above.humanReadableAbove);
  EXPECT_NEAR(Only<BarcodeItem>("^XA^BY4,2.5^FO0,0^B3^FDX^FS^XZ").ratio, 2.5, 1e-9);
}

TEST(ZplBarcodes, TypesetCodesStandOnTheirBase) {
  const BarcodeItem b = Only<BarcodeItem>("^XA^LH5,5^FT100,300^BCN,80^FDX^FS^XZ");
  EXPECT_EQ(b.at.x, 105);
  EXPECT_EQ(b.at.y, 305);
  EXPECT_EQ(b.at.anchor, kBottom);
  EXPECT_EQ(Only<BarcodeItem>("^XA^FO0,0^FR^BCN^FDX^FS^XZ").ink, Ink::Xor);
}

// ---- boxes, ellipses, lines ----

TEST(ZplGraphics, Boxes) {
  const BoxItem box = Only<BoxItem>("^XA^FO10,20^GB300,200,4,W,3^FS^XZ");
  EXPECT_EQ(box.at.x, 10);
  EXPECT_EQ(box.at.y, 20);
  EXPECT_EQ(box.at.anchor, kBox);
  EXPECT_EQ(box.width, 300);
  EXPECT_EQ(box.height, 200);
  EXPECT_EQ(box.thickness, 4);
  EXPECT_EQ(box.rounding, 3);
  EXPECT_EQ(box.ink, Ink::White);
  // Sides shorter than the line grow to it: a solid bar.
  const BoxItem bar = Only<BoxItem>("^XA^FT10,20^GB0,30,30^FS^XZ");
  EXPECT_EQ(bar.width, 30);
  EXPECT_EQ(bar.height, 30);
  EXPECT_EQ(bar.at.anchor, kBottom);
  const BoxItem solid = Only<BoxItem>("^XA^FO0,0^GB,,8^FS^XZ");
  EXPECT_EQ(solid.width, 8);
  EXPECT_EQ(solid.height, 8);
  EXPECT_EQ(Only<BoxItem>("^XA^FO0,0^FR^GB5,5,5^FS^XZ").ink, Ink::Xor);
}

TEST(ZplGraphics, EllipsesAndCircles) {
  const EllipseItem e = Only<EllipseItem>("^XA^FO5,6^GE100,50,3^FS^XZ");
  EXPECT_EQ(e.width, 100);
  EXPECT_EQ(e.height, 50);
  EXPECT_EQ(e.thickness, 3);
  const EllipseItem c = Only<EllipseItem>("^XA^FO5,6^GC80,2,W^FS^XZ");
  EXPECT_EQ(c.width, 80);
  EXPECT_EQ(c.height, 80);
  EXPECT_EQ(c.thickness, 2);
  EXPECT_EQ(c.ink, Ink::White);
}

TEST(ZplGraphics, DiagonalsRunCornerToCorner) {
  const LineItem right = Only<LineItem>("^XA^FO100,50^GD40,20,2^FS^XZ");
  EXPECT_EQ(right.x1, 101);
  EXPECT_EQ(right.y1, 69);
  EXPECT_EQ(right.x2, 138);
  EXPECT_EQ(right.y2, 50);
  EXPECT_EQ(right.thickness, 2);
  const LineItem left = Only<LineItem>("^XA^FT100,70^GD40,20,2,B,L^FS^XZ");
  EXPECT_EQ(left.y1, 50);
  EXPECT_EQ(left.y2, 69);
}

// ---- stored graphics ----

// Four rows of two bytes: F00F, FF00, 0000, AA55.
const Bytes kPicture = {0xF0, 0x0F, 0xFF, 0x00, 0x00, 0x00, 0xAA, 0x55};

struct GraphicCase {
  const char* name;
  std::string job;
};

class ZplGraphicFormsTest : public ::testing::TestWithParam<GraphicCase> {};

TEST_P(ZplGraphicFormsTest, EveryFormGivesTheSameDots) {
  const Interpretation r = ReadZpl(GetParam().job);
  ASSERT_EQ(r.labels.size(), 1u);
  ASSERT_EQ(r.labels[0].items.size(), 1u);
  const BitmapItem& b = std::get<BitmapItem>(r.labels[0].items[0]);
  EXPECT_EQ(b.width, 16);
  EXPECT_EQ(b.height, 4);
  EXPECT_EQ(b.bits, kPicture);
  EXPECT_EQ(b.at.x, 20);
  EXPECT_EQ(b.at.y, 30);
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ZplGraphicFormsTest,
    ::testing::Values(
        GraphicCase{"AsciiHex", "^XA^FO20,30^GFA,8,8,2,F00FFF000000AA55^FS^XZ"},
        GraphicCase{"AsciiHexOverLines",
                    "^XA^FO20,30^GFA,8,8,2,\r\nF00F\r\nFF00\r\n0000\r\nAA55\r\n^FS^XZ"},
        GraphicCase{"DefaultFormIsAscii", "^XA^FO20,30^GF,8,8,2,F00FFF000000AA55^FS^XZ"},
        // H = 2 repeats; ',' ends a row with zeros (the whole row when it starts one).
        GraphicCase{"Compressed", "^XA^FO20,30^GFA,8,8,2,FH0FHF,\n,\nAA55^FS^XZ"},
        GraphicCase{"Z64", "^XA^FO20,30^GFA,8,8,2,:Z64:eJz7wP+fgYFhVSgAD5QC/g==:3DB8^FS^XZ"},
        GraphicCase{"B64", "^XA^FO20,30^GFA,8,8,2,:B64:8A//AAAAqlU=:02A8^FS^XZ"},
        GraphicCase{"Binary",
                    "^XA^FO20,30^GFB,8,8,2," + Raw("\xF0\x0F\xFF\x00\x00\x00\xAA\x55") + "^FS^XZ"},
        GraphicCase{"StoredAndRecalled",
                    "~DGR:LOGO.GRF,8,2,F00FFF000000AA55^XA^FO20,30^XGR:LOGO.GRF,1,1^FS^XZ"},
        GraphicCase{"StoredByDownloadObject",
                    "~DYR:LOGO,A,G,8,2,F00FFF000000AA55^XA^FO20,30^XGR:LOGO.GRF^FS^XZ"},
        GraphicCase{"StoredBinaryByDownloadObject", "~DYR:LOGO,B,G,8,2," +
                                                        Raw("\xF0\x0F\xFF\x00\x00\x00\xAA\x55") +
                                                        "^XA^FO20,30^XGR:LOGO.GRF^FS^XZ"},
        GraphicCase{
            "StoredZ64RecalledByName",
            "~DGE:LOGO,8,2,:Z64:eJz7wP+fgYFhVSgAD5QC/g==:3DB8^XA^FO20,30^XGLOGO.GRF^FS^XZ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZplGraphicData, CompressionLetters) {
  // Rows of 12 bytes. g = 20 and I = 3 repeat the F 23 times; ':' copies the row above, '!'
  // fills a row with ones and ',' ends one with zeros; at a row's start they make a whole row.
  const zpl::DecodedGraphic g = zpl::DecodeAsciiGraphic("gIF0\n:\n!\nF,\n,\n0", 12, 72);
  ASSERT_EQ(g.bytes.size(), 72u);
  const auto row = [&](int r) {
    return Bytes(g.bytes.begin() + r * 12, g.bytes.begin() + r * 12 + 12);
  };
  Bytes first(12, 0xFF);
  first[11] = 0xF0;
  Bytes fourth(12, 0x00);
  fourth[0] = 0xF0;
  EXPECT_EQ(row(0), first);
  EXPECT_EQ(row(1), first);
  EXPECT_EQ(row(2), Bytes(12, 0xFF));
  EXPECT_EQ(row(3), fourth);
  EXPECT_EQ(row(4), Bytes(12, 0x00));
  EXPECT_EQ(row(5), Bytes(12, 0x00));
  EXPECT_TRUE(g.sizeMismatch);  // the last row holds one nibble and nothing after it
  EXPECT_EQ(zpl::ZebraCrc16("123456789"), 0x31C3);
}

TEST(ZplGraphicData, RecalledGraphicIsMagnified) {
  const BitmapItem b = Only<BitmapItem>("~DGA.GRF,2,1,FF^XA^FT5,50^XGA.GRF,3,4^FS^XZ");
  EXPECT_EQ(b.magnifyX, 3);
  EXPECT_EQ(b.magnifyY, 4);
  EXPECT_EQ(b.at.anchor, kBottom);
  EXPECT_EQ(b.bits, (Bytes{0xFF, 0x00}));
}

TEST(ZplGraphicData, WrongCrcIsSaidAndStillDrawn) {
  const Interpretation r = ReadZpl("^XA^FO0,0^GFA,8,8,2,:Z64:eJz7wP+fgYFhVSgAD5QC/g==:1234^FS^XZ");
  ASSERT_EQ(r.labels.size(), 1u);
  ASSERT_EQ(r.labels[0].items.size(), 1u);
  EXPECT_EQ(std::get<BitmapItem>(r.labels[0].items[0]).bits, kPicture);
  EXPECT_TRUE(AnyContains(r.problems, "CRC"));
}

// ---- bad input ----

struct BadCase {
  const char* name;
  std::string job;
  std::string problem;  // a part of the problem it must name; empty: none
  std::size_t items;    // items in the first label (when there is one)
};

class ZplBadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ZplBadInputTest, NamesTheProblemAndKeepsReading) {
  const BadCase& c = GetParam();
  const Interpretation r = ReadZpl(c.job);
  EXPECT_EQ(r.language, Language::Zpl);
  if (c.problem.empty()) {
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  } else {
    EXPECT_TRUE(AnyContains(r.problems, c.problem)) << c.job;
  }
  // Each problem once.
  std::vector<std::string> sorted = r.problems;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  if (!r.labels.empty()) {
    EXPECT_EQ(r.labels[0].items.size(), c.items);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZplBadInputTest,
    ::testing::Values(
        BadCase{"TruncatedCommand", "^XA^FO10,10^FDX^FS^X", "comando ^X", 1},
        BadCase{"TruncatedFieldData", "^XA^FO10,10^FDmeio do texto", "^FD", 1},
        BadCase{"NoFormatEnd", "^XA^FO10,10^FDX^FS", "sem ^XZ", 1},
        BadCase{"HugeNumbers", "^XA^FO99999999999999999999,5^GB1000000000,1000000000,3^FS^XZ",
                "intervalo aceito em ^FO", 1},
        BadCase{"HugeBox", "^XA^FO0,0^GB1000000000,10,3^FS^XZ", "intervalo aceito em ^GB", 1},
        BadCase{"NegativeNumbers", "^XA^FO-10,-20^A0N,-5,-5^FDX^FS^XZ", "intervalo aceito em ^FO",
                1},
        BadCase{"NotANumber", "^XA^FOabc,5^FDX^FS^XZ", "não é número em ^FO", 1},
        BadCase{"HugeCopies", "^XA^PQ999999999999^XZ", "^PQ", 0},
        BadCase{"HugeLength", "^XA^LL99999999^XZ", "^LL", 0},
        BadCase{"GraphicClaimsAGigabyte", "^XA^FO0,0^GFA,1000000000,1000000000,100,FF^FS^XZ",
                "maior que a maior etiqueta", 1},
        BadCase{"GraphicRowsTooWide", "^XA^FO0,0^GFA,9,9,1000000000,FF^FS^XZ", "^GF", 1},
        BadCase{"GraphicShorterThanSaid", "^XA^FO0,0^GFA,8,8,2,FFFF^FS^XZ",
                "não tem o tamanho que declara", 1},
        BadCase{"GraphicLongerThanSaid", "^XA^FO0,0^GFA,2,2,2,FFFFFFFF^FS^XZ",
                "não tem o tamanho que declara", 1},
        BadCase{"GraphicZeroSize", "^XA^FO0,0^GFA,0,0,0,FF^FS^XZ", "^GF", 0},
        BadCase{"BinaryGraphicCut", "^XA^FO0,0^GFB,100,100,10,\x01\x02", "^GF", 1},
        BadCase{"Z64NotBase64", "^XA^FO0,0^GFA,8,8,2,:Z64:!!!!:0000^FS^XZ",
                "não pôde ser decodificado", 0},
        BadCase{"Z64NotDeflate", "^XA^FO0,0^GFA,8,8,2,:Z64:AAAAAAAA^FS^XZ",
                "não pôde ser decodificado", 0},
        BadCase{"Z64InflatesLarger", "^XA^FO0,0^GFA,4,4,2,:Z64:eJz7wP+fgYFhVSgAD5QC/g==:3DB8^FS^XZ",
                "não tem o tamanho que declara", 1},
        BadCase{"RecallUnknownGraphic", "^XA^FO0,0^XGR:NADA.GRF,1,1^FS^XZ", "NADA", 0},
        BadCase{"Garbage", Raw("^XA^\x01\x02^FO\xFF,\x80^FD\x00\x01^FS^XZ"),
                "não formam um comando", 1},
        BadCase{"RightJustified", "^XA^FO10,10,1^FDX^FS^XZ", "à direita", 1},
        BadCase{"InchUnits", "^XA^MUI^FO1,1^FDX^FS^XZ", "^MU", 1},
        BadCase{"CleanJob", "^XA^FO10,10^A0N,30^FDok^FS^PQ2^XZ", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZplBounds, LabelsAndItemsStopAtTheirLimits) {
  std::string many;
  for (std::size_t i = 0; i < kMaxLabelsPerJob + 5; ++i) many += "^XA^XZ";
  const Interpretation labels = ReadZpl(many);
  EXPECT_EQ(labels.labels.size(), kMaxLabelsPerJob);
  EXPECT_TRUE(AnyContains(labels.problems, "500 etiquetas"));

  std::string crowded = "^XA";
  for (std::size_t i = 0; i < kMaxItemsPerLabel + 5; ++i) crowded += "^FO1,1^GB5,5,1^FS";
  crowded += "^XZ";
  const Interpretation items = ReadZpl(crowded);
  ASSERT_EQ(items.labels.size(), 1u);
  EXPECT_EQ(items.labels[0].items.size(), kMaxItemsPerLabel);
  EXPECT_TRUE(AnyContains(items.problems, "20000"));
}

TEST(ZplBounds, LongFieldsAreCut) {
  const std::string text(kMaxTextBytes + 100, 'x');
  const TextItem t = Only<TextItem>("^XA^FO0,0^FD" + text + "^FS^XZ");
  EXPECT_EQ(t.text.size(), kMaxTextBytes);
  const std::string data(kMaxBarcodeDataBytes + 100, '1');
  EXPECT_EQ(Only<BarcodeItem>("^XA^FO0,0^B7^FD" + data + "^FS^XZ").data.size(),
            kMaxBarcodeDataBytes);
}

TEST(ZplBounds, GraphicsOfAJobShareOneBudget) {
  // Each ^GF declares the largest graphic with a handful of bytes: the job stops drawing them
  // before their pictures outgrow what a preview may hold.
  const std::string one = "^FO0,0^GFA,1310000,1310000,160,,^FS";
  std::string job = "^XA";
  for (int i = 0; i < 100; ++i) job += one;
  job += "^XZ";
  const Interpretation r = ReadZpl(job);
  ASSERT_EQ(r.labels.size(), 1u);
  std::size_t bytes = 0;
  for (const Item& item : r.labels[0].items) bytes += std::get<BitmapItem>(item).bits.size();
  EXPECT_LE(bytes, 64u * 1024 * 1024);
  EXPECT_LT(r.labels[0].items.size(), 100u);
  EXPECT_TRUE(AnyContains(r.problems, "gráficos"));
}

TEST(ZplBounds, ArbitraryBytesNeverBreakTheReader) {
  // Every byte value, after each prefix, in and out of formats and graphics.
  std::string job;
  std::uint32_t state = 12345;
  const char* pieces[] = {"^XA", "^XZ", "^FO",   "^FD", "^FS", "^GFA,", "^GFB,9,", "~DG", "^BC",
                          "^BQ", ",",   ":Z64:", "^CC", "~CT", "^CD",   "^A0",     "^FH", "_"};
  for (int i = 0; i < 200'000; ++i) {
    state = state * 1103515245u + 12345u;
    if (state % 5 == 0) {
      job += pieces[(state >> 8) % (sizeof(pieces) / sizeof(pieces[0]))];
    } else {
      job.push_back(static_cast<char>(state >> 16));
    }
  }
  const Interpretation r = ReadZpl(job);
  EXPECT_EQ(r.language, Language::Zpl);
  EXPECT_LE(r.labels.size(), kMaxLabelsPerJob);
  for (const LabelFormat& label : r.labels) EXPECT_LE(label.items.size(), kMaxItemsPerLabel);
}

}  // namespace
}  // namespace kalvero::render
