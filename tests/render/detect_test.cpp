#include <gtest/gtest.h>

#include <string>

#include "render/detect.h"
#include "render/preview.h"

namespace kalvero::render {
namespace {

struct DetectCase {
  const char* name;
  std::string job;
  Language language;
};

class DetectLanguageTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectLanguageTest, NamesTheJobsLanguage) {
  EXPECT_EQ(DetectLanguage(GetParam().job), GetParam().language);
}

const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Jobs, DetectLanguageTest,
    ::testing::Values(
        DetectCase{"Zpl", "^XA^FO50,50^A0N,30,30^FDPedido^FS^XZ", Language::Zpl},
        DetectCase{"ZplLinesCrLf", "^XA\r\n^FO50,50^FDx^FS\r\n^XZ\r\n", Language::Zpl},
        DetectCase{"ZplAfterBom", kBom + "^XA^XZ", Language::Zpl},
        DetectCase{"ZplAfterStrayLines", "l\n\n  \n^XA^FDx^FS^XZ", Language::Zpl},
        DetectCase{"ZplControlCommandFirst", "~DGR:LOGO.GRF,4,1,FF00FF00\n^XA^XGR:LOGO.GRF^XZ",
                   Language::Zpl},
        DetectCase{"ZplTildeOnly", "~JA", Language::Zpl},
        DetectCase{"Ppla", "\x02L\rD11\r121100000500050Pedido\rE\r", Language::Ppla},
        DetectCase{"PplaLf", "\x02L\nD11\n121100000500050Pedido\nQ0001\nE\n", Language::Ppla},
        DetectCase{"PplaSetUpFirst",
                   "\x02n\r\x02M0500\r\x02O0220\r\x02V0\r\x02"
                   "f220\r\x01D\x02L\r"
                   "D11\rH14\rA2\r1911A1000200020Texto\rQ0001\rE\r",
                   Language::Ppla},
        DetectCase{"PplaImmediateCommandSameLine",
                   "\x01"
                   "D\x02L\r1911A1000200020T\rE\r",
                   Language::Ppla},
        DetectCase{"PplaAfterBom", kBom + "\x02L\r\nE\r\n", Language::Ppla},
        DetectCase{"PplaAfterStrayLine", "l\r\n\x02L\r\nD11\r\nE\r\n", Language::Ppla},
        DetectCase{"Pplb", "N\nq831\nQ224,24\nA50,50,0,3,1,1,N,\"Pedido\"\nP1\n", Language::Pplb},
        DetectCase{"PplbCrLf", "\r\nN\r\nA50,50,0,3,1,1,N,\"Pedido\"\r\nP1\r\n", Language::Pplb},
        DetectCase{"PplbSetUpFirst",
                   "I8,A,001\nQ224,024\nq831\nrN\nS4\nD7\nZT\nJF\nOD\nR16,0\nf100\nN\n"
                   "B20,20,0,1,2,6,50,B,\"123\"\nP1\n",
                   Language::Pplb},
        DetectCase{"PplbBarcodeOnly", "B10,10,0,3,3,7,200,B,\"998152-001\"\n", Language::Pplb},
        DetectCase{"PplbBoxesAndLines", "N\nX0,223,1,0,224\nLO10,10,100,3\nP1\n", Language::Pplb},
        DetectCase{"PplbClearAndPrintOnly", "N\nP1\n", Language::Pplb},
        DetectCase{"PplbAfterBom", kBom + "N\nA1,1,0,1,1,1,N,\"x\"\nP1\n", Language::Pplb},
        DetectCase{"PplbAfterStrayLine", "l\nN\nA1,1,0,1,1,1,N,\"x\"\nP1\n", Language::Pplb},
        DetectCase{"TextWithCapitals", "Nota fiscal 123\nPedido: 45\nAssinado,\n",
                   Language::NotALabel},
        DetectCase{"TextStartingWithN", "N\nNão é etiqueta\n", Language::NotALabel},
        DetectCase{"StxWithoutCommand", "\x02Z\rsomething\r", Language::NotALabel},
        DetectCase{"StxInsideALine", "abc\x02L def\n", Language::NotALabel},
        DetectCase{"CaretInText", "preço ^ 2\n", Language::NotALabel},
        DetectCase{"Empty", "", Language::NotALabel},
        DetectCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                   Language::NotALabel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainViewTest, TextIsShownAsTextInItsEncoding) {
  EXPECT_EQ(PlainView("Ol\xC3\xA1\r\nmundo"), "Olá\r\nmundo");  // UTF-8
  EXPECT_EQ(PlainView("Jo\xE3o"), "João");                      // Windows-1252
  EXPECT_EQ(PlainView("\xEF\xBB\xBFSem BOM"), "Sem BOM");
  const std::string longText(100'000, 'a');
  EXPECT_LT(PlainView(longText).size(), 10'000u);
  // A character the view's end cuts in two leaves the rest as UTF-8.
  std::string cut(4095, 'a');
  cut += "\xC3\xA1";
  EXPECT_EQ(PlainView(cut).substr(0, 4095), std::string(4095, 'a'));
}

TEST(PlainViewTest, BinaryIsAHexDump) {
  const std::string view = PlainView(std::string("PK\x03\x04\0\0\x14\0", 8));
  EXPECT_EQ(view.substr(0, 32), "000000  50 4b 03 04 00 00 14 00 ");
  EXPECT_NE(view.find("|PK......|"), std::string::npos);
  EXPECT_LT(PlainView(std::string(1'000'000, '\0')).size(), 5'000u);
}

TEST(NotALabelReasonTest, SaysWhatTheFileIs) {
  EXPECT_EQ(NotALabelReason(""), "O arquivo está vazio.");
  EXPECT_NE(NotALabelReason("texto").find("texto sem comandos"), std::string::npos);
  EXPECT_NE(NotALabelReason(std::string(10, '\0')).find("não é texto"), std::string::npos);
}

TEST(PreviewTest, AFileThatIsNoLabelGivesItsViewAndReason) {
  const Preview p = PreviewLabelJob("Relatório de vendas\n");
  EXPECT_EQ(p.language, Language::NotALabel);
  EXPECT_EQ(p.plainView, "Relatório de vendas\n");
  EXPECT_FALSE(p.notALabelReason.empty());
  EXPECT_TRUE(p.labels.empty());
}

}  // namespace
}  // namespace kalvero::render
