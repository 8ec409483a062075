// Every barcode the renderer draws reads back as its data with an independent decoder, turned
// in all four directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/raster.h"
#include "tests/render/decoders.h"

namespace kalvero::render {
namespace {

using ZXing::BarcodeFormat;

struct CodeCase {
  const char* name;
  Symbology symbology;
  std::string data;
  BarcodeFormat format;  // what zxing-cpp calls it
  std::string decoded;
  std::string zbar = "";  // zbar's reading, for EAN and UPC
  int module = 2;
  double ratio = 3.0;
  int height = 80;
  int mode = 0;
};

void PrintTo(const CodeCase& c, std::ostream* out) {
  *out << c.name;
}

std::string NameOf(Rotation r) {
  return r == Rotation::R0 ? "0" : r == Rotation::R90 ? "90" : r == Rotation::R180 ? "180" : "270";
}

class DecodeTest : public ::testing::TestWithParam<std::tuple<CodeCase, Rotation>> {};

TEST_P(DecodeTest, ReadsBackAsItsData) {
  const auto& [c, rotation] = GetParam();
  BarcodeItem code;
  code.at = {60, 60, Anchor::RotatedBoxTopLeft, rotation};
  code.symbology = c.symbology;
  code.data = c.data;
  code.module = c.module;
  code.ratio = c.ratio;
  code.height = c.height;
  code.mode = c.mode;
  code.humanReadable = true;
  LabelFormat format;
  format.width = 1000;
  format.length = 1000;
  format.items = {code};
  RenderBudget budget;
  std::vector<std::string> problems;
  const LabelPicture picture = RenderLabel(format, budget, problems);
  ASSERT_TRUE(problems.empty()) << problems.front();

  const bool pure = c.symbology == Symbology::MaxiCode || c.symbology == Symbology::DataMatrix;
  const std::vector<test::Decoded> read =
      test::ReadWithZxing(pure ? test::Upright(picture, rotation) : picture, c.format, pure,
                          c.symbology == Symbology::Code39WithCheck);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].format, c.format);
  EXPECT_EQ(read[0].text, c.decoded);
  if (!c.zbar.empty()) {
    EXPECT_EQ(test::ReadWithZbar(picture), std::vector<std::string>{c.zbar});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, DecodeTest,
    ::testing::Combine(
        ::testing::Values(
            CodeCase{"Code39", Symbology::Code39, "ABC-123", BarcodeFormat::Code39, "ABC-123"},
            CodeCase{"Code39Ratio2", Symbology::Code39, "KALVERO 42", BarcodeFormat::Code39,
                     "KALVERO 42", "", 2, 2.0},
            CodeCase{"Code39WithCheck", Symbology::Code39WithCheck, "PED42", BarcodeFormat::Code39,
                     "PED42"},
            CodeCase{"Code93", Symbology::Code93, "CODE93 ABC", BarcodeFormat::Code93,
                     "CODE93 ABC"},
            CodeCase{"Code128", Symbology::Code128, "Pedido-0042", BarcodeFormat::Code128,
                     "Pedido-0042"},
            CodeCase{"Code128A", Symbology::Code128A, "ABC123", BarcodeFormat::Code128, "ABC123"},
            CodeCase{"Code128B", Symbology::Code128B, "lote 7", BarcodeFormat::Code128, "lote 7"},
            CodeCase{"Code128C", Symbology::Code128C, "12345678", BarcodeFormat::Code128,
                     "12345678"},
            CodeCase{"Gs1_128", Symbology::Gs1_128, "010950110153000310ABC", BarcodeFormat::Code128,
                     "010950110153000310ABC"},
            // A field of variable length ended by GS before the next identifier.
            CodeCase{"Gs1_128Separated", Symbology::Gs1_128,
                     "10LOTE7\x1D"
                     "0195012345678903",
                     BarcodeFormat::Code128,
                     "10LOTE7\x1D"
                     "0195012345678903"},
            CodeCase{"Ean13", Symbology::Ean13, "590123412345", BarcodeFormat::EAN13,
                     "5901234123457", "EAN-13 5901234123457", 3},
            CodeCase{"Ean13WithCheck", Symbology::Ean13, "7891000315507", BarcodeFormat::EAN13,
                     "7891000315507", "EAN-13 7891000315507", 3},
            CodeCase{"Ean8", Symbology::Ean8, "9638507", BarcodeFormat::EAN8, "96385074",
                     "EAN-8 96385074", 3},
            CodeCase{"UpcA", Symbology::UpcA, "03600029145", BarcodeFormat::UPCA, "036000291452",
                     "UPC-A 036000291452", 3},
            CodeCase{"UpcE", Symbology::UpcE, "0123456", BarcodeFormat::UPCE, "01234565",
                     "UPC-E 01234565", 3},
            CodeCase{"Interleaved2of5", Symbology::Interleaved2of5, "1234567890",
                     BarcodeFormat::ITF, "1234567890"},
            CodeCase{"Interleaved2of5Ratio2", Symbology::Interleaved2of5, "00123456",
                     BarcodeFormat::ITF, "00123456", "", 3, 2.5},
            CodeCase{"Interleaved2of5WithCheck", Symbology::Interleaved2of5WithCheck, "123456789",
                     BarcodeFormat::ITF, "1234567895"},
            CodeCase{"Itf14", Symbology::Itf14, "1234567890123", BarcodeFormat::ITF,
                     "12345678901231"},
            CodeCase{"Codabar", Symbology::Codabar, "A40156B", BarcodeFormat::Codabar, "40156"},
            CodeCase{"Qr", Symbology::Qr, "Pedido 558201 São Paulo", BarcodeFormat::QRCode,
                     "Pedido 558201 São Paulo", "", 4},
            CodeCase{"DataMatrix", Symbology::DataMatrix, "ETIQUETA 001/ABC",
                     BarcodeFormat::DataMatrix, "ETIQUETA 001/ABC", "", 5},
            CodeCase{"Pdf417", Symbology::Pdf417, "Nota fiscal 123456 volume 1/3",
                     BarcodeFormat::PDF417, "Nota fiscal 123456 volume 1/3", "", 2, 3.0, 6},
            CodeCase{"MaxiCode", Symbology::MaxiCode, "MAXICODE TESTE 123", BarcodeFormat::MaxiCode,
                     "MAXICODE TESTE 123", "", 2, 3.0, 80, 4},
            // Mode 2's primary message (class, country, postal code) as ZPL and PPLB write it;
            // zxing-cpp gives it back as postal code, country and class, GS between them.
            CodeCase{"MaxiCodeMode2", Symbology::MaxiCode, "001840152382802Pedido 558201",
                     BarcodeFormat::MaxiCode,
                     "152382802\x1D"
                     "840\x1D"
                     "001\x1DPedido 558201",
                     "", 2, 3.0, 80, 2},
            CodeCase{"MaxiCodeMode2Commas", Symbology::MaxiCode, "001,840,15238,Pedido 7",
                     BarcodeFormat::MaxiCode,
                     "15238\x1D"
                     "840\x1D"
                     "001\x1DPedido 7",
                     "", 2, 3.0, 80, 2}),
        ::testing::Values(Rotation::R0, Rotation::R90, Rotation::R180, Rotation::R270)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + NameOf(std::get<1>(info.param));
    });

struct JobCase {
  const char* name;
  std::string job;
  Symbology symbology;  // what the preview says the label carries
  BarcodeFormat format;
  std::string decoded;
  Rotation turn = Rotation::R0;  // for the 2D codes zxing-cpp reads upright only
  std::string zbar = "";
};

void PrintTo(const JobCase& c, std::ostream* out) {
  *out << c.name;
}

class JobDecodeTest : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobDecodeTest, TheJobsBarcodeReadsBackAsItsData) {
  const JobCase& c = GetParam();
  const Preview preview = PreviewLabelJob(c.job);
  ASSERT_EQ(preview.labels.size(), 1u);
  const LabelPicture& picture = preview.labels[0];
  ASSERT_EQ(picture.contents.size(), 1u);
  EXPECT_EQ(picture.contents[0].kind, FoundContent::Kind::Barcode);
  EXPECT_EQ(picture.contents[0].symbology, c.symbology);
  const bool pure = c.format == BarcodeFormat::MaxiCode || c.format == BarcodeFormat::DataMatrix;
  const std::vector<test::Decoded> read =
      test::ReadWithZxing(pure ? test::Upright(picture, c.turn) : picture, c.format, pure);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, c.decoded);
  if (!c.zbar.empty()) {
    EXPECT_EQ(test::ReadWithZbar(picture), std::vector<std::string>{c.zbar});
  }
}

std::string Ppla(std::string records) {
  return "\x02L\rD11\r" + records + "E\r";
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, JobDecodeTest,
    ::testing::Values(
        JobCase{"ZplCode128", "^XA^FO100,100^BY3^BCN,100,N,N,N^FD12345678^FS^XZ",
                Symbology::Code128B, BarcodeFormat::Code128, "12345678"},
        JobCase{"ZplCode128Turned", "^XA^FO100,100^BY3^BCR,100,N,N,N^FDKALVERO-42^FS^XZ",
                Symbology::Code128B, BarcodeFormat::Code128, "KALVERO-42"},
        JobCase{"ZplGs1_128", "^XA^FO100,100^BY2^BCN,100,N,N,N,D^FD(01)09501101530003(10)ABC^FS^XZ",
                Symbology::Gs1_128, BarcodeFormat::Code128, "010950110153000310ABC"},
        JobCase{"ZplCode39Turned", "^XA^FO100,100^BY2^B3B,N,100,N,N^FDABC123^FS^XZ",
                Symbology::Code39, BarcodeFormat::Code39, "ABC123"},
        JobCase{"ZplEan13UpsideDown", "^XA^FO300,300^BY3^BEI,100,N,N^FD590123412345^FS^XZ",
                Symbology::Ean13, BarcodeFormat::EAN13, "5901234123457", Rotation::R0,
                "EAN-13 5901234123457"},
        JobCase{"ZplUpcA", "^XA^FO100,100^BY3^BUN,100,N,N,Y^FD03600029145^FS^XZ", Symbology::UpcA,
                BarcodeFormat::UPCA, "036000291452", Rotation::R0, "UPC-A 036000291452"},
        JobCase{"ZplInterleaved2of5", "^XA^FO100,100^BY3^B2N,100,N,N,N^FD1234567890^FS^XZ",
                Symbology::Interleaved2of5, BarcodeFormat::ITF, "1234567890"},
        JobCase{"ZplCode93", "^XA^FO100,100^BY3^BAN,100,N,N,N^FDCODE93^FS^XZ", Symbology::Code93,
                BarcodeFormat::Code93, "CODE93"},
        JobCase{"ZplQr", "^XA^FO100,100^BQN,2,6^FDMA,Pedido 123^FS^XZ", Symbology::Qr,
                BarcodeFormat::QRCode, "Pedido 123"},
        JobCase{"ZplDataMatrixTurned", "^XA^FO100,100^BXR,8,200^FDDATAMATRIX ZPL^FS^XZ",
                Symbology::DataMatrix, BarcodeFormat::DataMatrix, "DATAMATRIX ZPL", Rotation::R90},
        JobCase{"ZplPdf417", "^XA^FO100,100^BY2^B7N,8,5,4^FDPDF417 em ZPL^FS^XZ", Symbology::Pdf417,
                BarcodeFormat::PDF417, "PDF417 em ZPL"},
        JobCase{"ZplMaxiCode", "^XA^FO100,100^BD4^FDMAXICODE ZPL^FS^XZ", Symbology::MaxiCode,
                BarcodeFormat::MaxiCode, "MAXICODE ZPL"},
        JobCase{"PplbCode128", "N\nB100,100,0,1,2,4,100,N,\"PPLB-128\"\nP1\n", Symbology::Code128,
                BarcodeFormat::Code128, "PPLB-128"},
        JobCase{"PplbCode39Turned", "N\r\nB300,100,1,3,2,5,100,N,\"PPLB39\"\r\nP1\r\n",
                Symbology::Code39, BarcodeFormat::Code39, "PPLB39"},
        JobCase{"PplbEan13UpsideDown", "N\nB400,300,2,E30,3,3,100,N,\"590123412345\"\nP1\n",
                Symbology::Ean13, BarcodeFormat::EAN13, "5901234123457", Rotation::R0,
                "EAN-13 5901234123457"},
        JobCase{"PplbUpcATurned", "N\nB100,400,3,UA0,3,3,100,N,\"03600029145\"\nP1\n",
                Symbology::UpcA, BarcodeFormat::UPCA, "036000291452", Rotation::R0,
                "UPC-A 036000291452"},
        JobCase{"PplbInterleaved2of5", "N\nB100,100,0,2,3,7,100,N,\"1234567890\"\nP1\n",
                Symbology::Interleaved2of5, BarcodeFormat::ITF, "1234567890"},
        JobCase{"PplbCodabar", "N\nB100,100,0,K,3,6,100,N,\"A40156B\"\nP1\n", Symbology::Codabar,
                BarcodeFormat::Codabar, "40156"},
        JobCase{"PplbCode93", "N\nB100,100,0,9,3,6,100,N,\"CODE93\"\nP1\n", Symbology::Code93,
                BarcodeFormat::Code93, "CODE93"},
        JobCase{"PplbQr", "N\nb100,100,Q,m2,s6,\"QR PPLB\"\nP1\n", Symbology::Qr,
                BarcodeFormat::QRCode, "QR PPLB"},
        JobCase{"PplbDataMatrix", "N\nb100,100,D,h8,\"DM PPLB\"\nP1\n", Symbology::DataMatrix,
                BarcodeFormat::DataMatrix, "DM PPLB"},
        JobCase{"PplbPdf417", "N\nb100,100,P,400,200,x2,y6,\"PDF PPLB\"\nP1\n", Symbology::Pdf417,
                BarcodeFormat::PDF417, "PDF PPLB"},
        JobCase{"PplbMaxiCode", "N\nb100,100,M,m4,\"MAXI PPLB\"\nP1\n", Symbology::MaxiCode,
                BarcodeFormat::MaxiCode, "MAXI PPLB"},
        JobCase{"PplaCode128", Ppla("1E3210001000010PPLA128\r"), Symbology::Code128B,
                BarcodeFormat::Code128, "PPLA128"},
        JobCase{"PplaCode128SubsetC", Ppla("1e4205000500160C1042\r"), Symbology::Code128C,
                BarcodeFormat::Code128, "1042"},
        JobCase{"PplaCode39Turned", Ppla("2A6210001000100PPLA39\r"), Symbology::Code39,
                BarcodeFormat::Code39, "PPLA39"},
        JobCase{"PplaEan13", Ppla("1F3310001000010590123412345\r"), Symbology::Ean13,
                BarcodeFormat::EAN13, "5901234123457", Rotation::R0, "EAN-13 5901234123457"},
        JobCase{"PplaUpcA", Ppla("1B331000100001003600029145\r"), Symbology::UpcA,
                BarcodeFormat::UPCA, "036000291452", Rotation::R0, "UPC-A 036000291452"},
        JobCase{"PplaQr", Ppla("1W1d6600001000010QR PPLA\r\r"), Symbology::Qr,
                BarcodeFormat::QRCode, "QR PPLA"},
        JobCase{"PplaDataMatrix", Ppla("1W1c88000010000102000000000DM PPLA\r"),
                Symbology::DataMatrix, BarcodeFormat::DataMatrix, "DM PPLA"},
        JobCase{"PplaPdf417", Ppla("1z2200000500010F4000000PDF417 PPLA\r"), Symbology::Pdf417,
                BarcodeFormat::PDF417, "PDF417 PPLA"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kalvero::render
