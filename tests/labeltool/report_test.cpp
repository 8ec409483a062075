// The tool's report: lengths in millimetres, texts made fit for a terminal, the pictures' names
// and the report of a preview.
#include "labeltool/report.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvero::labeltool {
namespace {

using render::FoundContent;
using render::LabelPicture;
using render::Language;
using render::Preview;
using render::Symbology;

TEST(Millimetres, AtThePrintersResolutionWithABrazilianComma) {
  const struct {
    int dots;
    const char* expected;
  } cases[] = {
      {0, "0,0"},     {1, "0,1"},     {203, "25,4"},   {406, "50,8"},
      {812, "101,6"}, {863, "108,0"}, {6090, "762,0"}, {-203, "-25,4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Millimetres(c.dots), c.expected) << c.dots;
}

TEST(Showable, KeepsUtf8AndShowsEverythingElseAsHex) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"PEDIDO 12345 – João", "PEDIDO 12345 – João"},
      {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
      {std::string("GS\x1d"
                   "1",
                   4),
       "GS\\x1D1"},
      {std::string("\0z", 2), "\\x00z"},
      {"\x7f", "\\x7F"},
      {"C:\\etiquetas", "C:\\\\etiquetas"},
      {"Jo\xe3o", "Jo\\xE3o"},                       // Windows-1252, not UTF-8
      {"\xc3", "\\xC3"},                             // a sequence cut short
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xf0\x9f\x93\xa6", "\xf0\x9f\x93\xa6"},      // U+1F4E6
  };
  for (const auto& c : cases) EXPECT_EQ(Showable(c.text), c.expected) << c.expected;
}

TEST(PictureFiles, OneLabelTakesTheNameAndSeveralAreNumberedBeforeTheExtension) {
  using std::filesystem::path;
  EXPECT_EQ(PictureFiles("etiqueta.png", 1), std::vector<path>{"etiqueta.png"});
  EXPECT_EQ(PictureFiles(path("saida") / "etiqueta.png", 3),
            (std::vector<path>{path("saida") / "etiqueta-1.png", path("saida") / "etiqueta-2.png",
                               path("saida") / "etiqueta-3.png"}));
  EXPECT_EQ(PictureFiles("imagem", 2), (std::vector<path>{"imagem-1", "imagem-2"}));
  EXPECT_TRUE(PictureFiles("etiqueta.png", 0).empty());
}

LabelPicture Label(int width, int height, int copies, bool sizeFromJob) {
  LabelPicture label;
  label.width = width;
  label.height = height;
  label.copies = copies;
  label.sizeFromJob = sizeFromJob;
  return label;
}

TEST(Report, SaysEachLabelsSizeCopiesPictureAndContentsInReadingOrder) {
  Preview preview;
  preview.language = Language::Zpl;
  LabelPicture first = Label(812, 406, 3, true);
  first.contents = {
      {FoundContent::Kind::Text, "PEDIDO 12345 – João", Symbology::Code128, 10, 10},
      {FoundContent::Kind::Barcode, "12345", Symbology::Code128, 10, 60},
  };
  LabelPicture second = Label(863, 203, 1, false);
  second.clipped = true;
  preview.labels = {first, second};
  preview.skipped = {"^MM", "^PR"};
  preview.problems = {"comando truncado: ^BC"};

  const std::string report = Report("Etiqueta_OS214Plus.txt", preview, {"e-1.png", ""});

  EXPECT_EQ(report,
            "Arquivo: Etiqueta_OS214Plus.txt\n"
            "Linguagem: ZPL\n"
            "Etiquetas: 2\n"
            "\n"
            "Etiqueta 1: 101,6 x 50,8 mm (812 x 406 pontos, tamanho do trabalho)\n"
            "  Cópias: 3\n"
            "  Imagem: e-1.png\n"
            "  Textos e códigos de barras, na ordem de leitura:\n"
            "    texto: \"PEDIDO 12345 – João\"\n"
            "    código Code 128: \"12345\"\n"
            "\n"
            "Etiqueta 2: 108,0 x 25,4 mm (863 x 203 pontos, largura da impressora e comprimento "
            "do desenho)\n"
            "  Cópias: 1\n"
            "  Cortada: parte do desenho ficou fora da etiqueta ou além do comprimento máximo.\n"
            "  Nenhum texto ou código de barras.\n"
            "\n"
            "Comandos não desenhados:\n"
            "  ^MM\n"
            "  ^PR\n"
            "\n"
            "Problemas:\n"
            "  comando truncado: ^BC\n");
}

TEST(Report, OfAJobThatIsNoLabelShowsTheReasonAndTheStartLineByLine) {
  Preview preview;
  preview.notALabelReason = "nenhum comando de PPLA, PPLB ou ZPL";
  preview.plainView = "Ol\xc3\xa1\r\nmundo\x01";

  EXPECT_EQ(Report("nota.txt", preview, {}),
            "Arquivo: nota.txt\n"
            "Linguagem: nenhuma linguagem de etiqueta (nenhum comando de PPLA, PPLB ou ZPL)\n"
            "\n"
            "Início do arquivo:\n"
            "Olá\n"
            "mundo\\x01\n"
            "\n"
            "Problemas: nenhum\n");
}

}  // namespace
}  // namespace kalvero::labeltool
