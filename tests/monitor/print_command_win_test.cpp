// The command line that hands a label to the printer port through cmd.exe.
#include "monitor/print_command_win.h"

#include <gtest/gtest.h>

namespace kalvero {
namespace {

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
