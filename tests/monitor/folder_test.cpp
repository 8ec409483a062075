#include "monitor/folder.h"

#include <gtest/gtest.h>

#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

const std::string sep(1, kPathSeparator);

TEST(IncluirSeparador, AppendsOneSeparatorOnlyWhenMissing) {
  EXPECT_EQ(IncluirSeparador(""), sep);
  EXPECT_EQ(IncluirSeparador("pasta"), "pasta" + sep);
  EXPECT_EQ(IncluirSeparador("pasta" + sep), "pasta" + sep);
  EXPECT_EQ(IncluirSeparador("pasta" + sep + sep), "pasta" + sep + sep);
}

TEST(FileQueries, TellFilesFromDirectories) {
  testing::TempFolder temp;
  const auto file = temp.path() / "a.txt";
  const auto dir = temp.path() / "d.txt";
  testing::WriteFile(file, "x");
  std::filesystem::create_directory(dir);

  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(FileExists(dir));
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_FALSE(FileExists(temp.path() / "none"));
  EXPECT_FALSE(DirectoryExists(temp.path() / "none"));
  EXPECT_FALSE(FileExists(file / "below-a-file"));
}

TEST(GarantirPasta, CreatesMissingParentsAndLeavesAFileAlone) {
  testing::TempFolder temp;
  GarantirPasta(temp.path() / "a" / "b" / "c");
  EXPECT_TRUE(DirectoryExists(temp.path() / "a" / "b" / "c"));

  testing::WriteFile(temp.path() / "f", "keep");
  GarantirPasta(temp.path() / "f");
  EXPECT_EQ(testing::ReadFile(temp.path() / "f"), "keep");
}

TEST(TextPaths, RoundTripUnicode) {
  const std::string text = "Usu\xc3\xa1rios \xe6\x97\xa5\xe6\x9c\xac";
  EXPECT_EQ(TextFromPath(PathFromText(text)), text);
}

}  // namespace
}  // namespace kalvero
