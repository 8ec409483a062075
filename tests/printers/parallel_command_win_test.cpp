// The command line that hands a label to the printer port through cmd.exe.
#include "printers/parallel_command_win.h"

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

namespace kalvero {
namespace {

TEST(PrintCommand, TheCopysMessageIsItsFirstLineThatIsNotBlank) {
  constexpr unsigned kLatin1 = 28591;
  const struct {
    std::string output;
    std::string message;
  } cases[] = {
      {"", ""},
      {"\r\n  \r\n", ""},
      {"File not found.\r\n\r\n", "File not found."},
      // What a Portuguese Windows writes, in its console's code page.
      {"\r\n  O sistema n\xe3o pode encontrar o arquivo especificado.  \r\n        0 arquivo(s) "
       "copiado(s).\r\n",
       "O sistema não pode encontrar o arquivo especificado."},
      {"a\tb\x01"
       "c\n",
       "a b c"},
      {std::string(500, 'x') + "\r\n", std::string(200, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyMessage(c.output, kLatin1), c.message) << c.output;
}

TEST(PrintCommand, AFailedCopyNamesItsCauseWhereItIsKnown) {
  const struct {
    std::wstring port;
    unsigned long exitCode;
    bool portExists;
    std::string message;
    std::string reason;
  } cases[] = {
      {L"LPT2:", 1, false, "File not found.", "a porta LPT2 não existe neste computador"},
      {L"LPT1:", 1, false, "", "a porta LPT1 não existe neste computador"},
      {L"LPT1:", 1, true, "Acesso negado.",
       "a cópia para a porta LPT1 falhou: Acesso negado. (cmd.exe terminou com código 1)"},
      {L"LPT3:", 2, true, "", "cmd.exe terminou com código 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyFailureReason(c.port, c.exitCode, c.portExists, c.message), c.reason);
  }
}

}  // namespace
}  // namespace kalvero
