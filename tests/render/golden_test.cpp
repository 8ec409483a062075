// A few pictures looked at by eye once and kept under golden/: the renderer's drawing of them
// must stay the same, within a small tolerance (a font package's update may move a few dots).
// KALVERO_UPDATE_GOLDEN=1 writes them anew, to be looked at again before they are committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/preview.h"
#include "render/raster.h"
#include "support/path_text.h"
#include "tests/temp_folder.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace kalvero::render {
namespace {

// Dots that may differ, per thousand of the picture's.
constexpr long kToleratedDifferencePerMille = 5;

std::filesystem::path Folder() {
  return PathFromText(KALVERO_RENDER_TEST_DIR);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectLikeGolden(const LabelPicture& picture, const std::string& name) {
  const std::filesystem::path golden = Folder() / "golden" / (name + ".png");
  if (std::getenv("KALVERO_UPDATE_GOLDEN")) {
    std::string error;
    ASSERT_TRUE(WritePng(picture, golden, error)) << error;
    return;
  }
  const std::string png = ReadFile(golden);
  ASSERT_FALSE(png.empty()) << TextFromPath(golden);
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                            static_cast<int>(png.size()), &width, &height, &channels, 1);
  ASSERT_NE(pixels, nullptr);
  const std::vector<std::uint8_t> expected(pixels,
                                           pixels + static_cast<std::size_t>(width) * height);
  stbi_image_free(pixels);
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  long different = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    different += (expected[i] < 128) != (picture.pixels[i] < 128);
  }
  EXPECT_LE(different * 1000, static_cast<long>(expected.size()) * kToleratedDifferencePerMille)
      << different << " dots differ from " << TextFromPath(golden);
}

// The raster core alone: fonts at their cells and scalable, turned, reversed and in a block;
// shapes and a few codes.
LabelFormat Sampler() {
  LabelFormat f;
  f.width = 600;
  f.length = 400;
  const auto cell = [](int x, int y, Rotation r, std::string text, int w, int h, int wm = 1) {
    TextItem t;
    t.at = {x, y, Anchor::ContentTopLeft, r};
    t.text = std::move(text);
    t.font = CellFont{w, h, 0, false};
    t.widthMultiplier = wm;
    t.heightMultiplier = wm;
    return t;
  };
  f.items.push_back(cell(10, 10, Rotation::R0, "Célula 8x12: Ação, pão, óculos", 8, 12));
  f.items.push_back(cell(10, 30, Rotation::R0, "Célula 12x20 ÇÃÕ", 12, 20));
  f.items.push_back(cell(10, 60, Rotation::R0, "x2: Olá", 10, 16, 2));
  f.items.push_back(cell(590, 10, Rotation::R90, "90 graus", 12, 20));
  f.items.push_back(cell(590, 280, Rotation::R180, "180 graus", 12, 20));
  f.items.push_back(cell(470, 390, Rotation::R270, "270 graus", 12, 20));
  TextItem scalable;
  scalable.at = {10, 150, Anchor::BaselineLeft};
  scalable.text = "Escalável Condensada 40";
  scalable.font = ScalableFont{40, 0, true};
  f.items.push_back(scalable);
  TextItem reverse = cell(10, 170, Rotation::R0, " INVERTIDO ", 12, 20);
  reverse.reverse = true;
  f.items.push_back(reverse);
  TextItem block;
  block.at = {10, 210};
  block.text = "Um bloco de texto justificado que quebra nas palavras e ocupa três linhas";
  block.font = ScalableFont{20, 0, true};
  block.block = TextBlock{300, 3, 2, TextBlock::Justify::Justified, 0};
  f.items.push_back(block);
  BoxItem box;
  box.at = {330, 160};
  box.width = 140;
  box.height = 90;
  box.thickness = 6;
  box.rounding = 3;
  f.items.push_back(box);
  EllipseItem ellipse;
  ellipse.at = {350, 180};
  ellipse.width = 100;
  ellipse.height = 50;
  ellipse.thickness = 4;
  f.items.push_back(ellipse);
  f.items.push_back(LineItem{10, 300, 300, 390, 3});
  BarcodeItem code;
  code.at = {40, 300};
  code.symbology = Symbology::Code128;
  code.data = "KALVERO-2027";
  code.height = 50;
  code.humanReadable = true;
  f.items.push_back(code);
  BarcodeItem qr;
  qr.at = {330, 270};
  qr.symbology = Symbology::Qr;
  qr.data = "https://exemplo.com.br/etiqueta";
  qr.module = 4;
  f.items.push_back(qr);
  return f;
}

TEST(GoldenTest, RasterSampler) {
  RenderBudget budget;
  std::vector<std::string> problems;
  const LabelPicture picture = RenderLabel(Sampler(), budget, problems);
  EXPECT_TRUE(problems.empty());
  ExpectLikeGolden(picture, "sampler");
}

class GoldenJobTest : public ::testing::TestWithParam<const char*> {};

// One shipping label of each language, from the interpreter to the picture.
TEST_P(GoldenJobTest, LooksAsItDidWhenLookedAt) {
  const std::string job = ReadFile(Folder() / "labels" / GetParam());
  ASSERT_FALSE(job.empty());
  const Preview preview = PreviewLabelJob(job);
  ASSERT_EQ(preview.labels.size(), 1u);
  std::string name = GetParam();
  name = name.substr(0, name.find('.'));
  ExpectLikeGolden(preview.labels[0], name);
}

INSTANTIATE_TEST_SUITE_P(ShippingLabels, GoldenJobTest,
                         ::testing::Values("zpl_envio_correios.zpl", "pplb_envio.prn",
                                           "ppla_envio.txt", "zpl_formas.zpl"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(PngTest, WritesAGreyPictureThatReadsBackTheSame) {
  LabelPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {0, 255, 0, 255, 0, 255};
  const testing::TempFolder folder;
  const std::filesystem::path file = folder.path() / std::filesystem::path(u8"etiqueta ção.png");
  std::string error;
  ASSERT_TRUE(WritePng(picture, file, error)) << error;
  const std::string png = ReadFile(file);
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                            static_cast<int>(png.size()), &width, &height, &channels, 0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(channels, 1);  // grey, one byte a dot
  EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 6), picture.pixels);
  stbi_image_free(pixels);
}

TEST(PngTest, SaysWhyInPortuguese) {
  const testing::TempFolder folder;
  LabelPicture picture;
  std::string error;
  EXPECT_FALSE(WritePng(picture, folder.path() / "vazia.png", error));
  EXPECT_EQ(error, "a imagem da etiqueta está vazia");
  picture.width = picture.height = 1;
  picture.pixels = {0};
  const std::filesystem::path missing = folder.path() / "não existe" / "e.png";
  EXPECT_FALSE(WritePng(picture, missing, error));
  EXPECT_EQ(error, "não foi possível gravar " + TextFromPath(missing));
}

}  // namespace
}  // namespace kalvero::render
