#include "monitor/folder.h"

#include <gtest/gtest.h>

#include "monitor/print_command.h"
#include "temp_folder.h"

namespace kalvero {
namespace {

const std::string sep(1, kPathSeparator);

TEST(Trim, RemovesCodesUpTo32OnBothEnds) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"  C:\\x  ", "C:\\x"},
      {"\t\r\n\x01pasta\x1f \x7f", "pasta\x1f \x7f"},  // 127 is above 32: kept
      {"a b", "a b"},                                  // inner spaces kept
      {"\xc3\xa7\xc3\xa3o ", "\xc3\xa7\xc3\xa3o"},     // UTF-8 "ção": no byte is trimmed
      {std::string("\0x\0", 3), "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out) << c.in;
}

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

TEST(PrintCommand, ParametersAreExactlyTheBinaryCopyToLpt1) {
  EXPECT_EQ(BuildCopyParameters(L"C:\\Etiquetas\\Etiqueta_OS214Plus.txt"),
            L"/C copy /B \"C:\\Etiquetas\\Etiqueta_OS214Plus.txt\" LPT1:");
  EXPECT_EQ(BuildCopyParameters(L"C:\\Etiquetas\\Etiqueta_OS214Plus.txt", L"LPT3:"),
            L"/C copy /B \"C:\\Etiquetas\\Etiqueta_OS214Plus.txt\" LPT3:");
}

TEST(PrintCommand, RefusesTextTheShellWouldExpand) {
  const struct {
    std::wstring path;
    bool safe;
  } cases[] = {
      {L"C:\\Etiquetas\\Etiqueta_OS214Plus.txt", true},
      {L"C:\\A & B (1) ^x\\Etiqueta_OS214Plus.txt", true},  // quoted: taken literally
      {L"C:\\Usu\u00e1rios\\\u65e5\\Etiqueta_OS214Plus.txt", true},
      {L"C:\\%TEMP%\\Etiqueta_OS214Plus.txt", false},
      {L"C:\\50%\\Etiqueta_OS214Plus.txt", false},
      {L"C:\\Oi!\\Etiqueta_OS214Plus.txt", false},
      {L"C:\\a\"b\\Etiqueta_OS214Plus.txt", false},
      {L"C:\\a\nb\\Etiqueta_OS214Plus.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeForCommandShell(c.path), c.safe);
}

}  // namespace
}  // namespace kalvero
