// The window's portable texts: the version line and the error box's full-stop rule.
#include <gtest/gtest.h>

#include <string>

#include "program/error_text.h"
#include "program/version_text.h"

namespace kalvero {
namespace {

struct SeparatorCase {
  const char* setting;
  char standard;
  const char* used;
};

TEST(RegionalSeparator, OneCharacterIsUsedLongerGivesTheStandardEmptyGivesNothing) {
  const SeparatorCase cases[] = {
      {"/", '/', "/"},
      {".", '/', "."},
      {"-", '/', "-"},
      {"", '/', ""},
      {"ab", '/', "/"},
      {":", ':', ":"},
      {".", ':', "."},
      {"", ':', ""},
      {"h ", ':', ":"},
      // One character of two or three bytes in UTF-8 is still one character.
      {"·", ':', "·"},
      {"年", '/', "年"},
      {"年月", '/', "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegionalSeparator(c.setting, c.standard), c.used)
        << "setting \"" << c.setting << "\"";
  }
}

struct VersionCase {
  VersionTime time;
  const char* dateSeparator;
  const char* timeSeparator;
  const char* line;
};

TEST(VersionLine, DayMonthYearHourMinuteWithTheRegionalSeparators) {
  const VersionCase cases[] = {
      {{2024, 3, 5, 7, 8}, "/", ":", "Versão: 05/03/2024 07:08"},
      {{2024, 12, 31, 23, 59}, ".", ":", "Versão: 31.12.2024 23:59"},
      {{2001, 1, 1, 0, 0}, "-", ".", "Versão: 01-01-2001 00.00"},
      {{2024, 3, 5, 7, 8}, "", "", "Versão: 05032024 0708"},
      {{2024, 3, 5, 7, 8}, "ab", "cd", "Versão: 05/03/2024 07:08"},
      {{2024, 3, 5, 17, 8}, "年", "時", "Versão: 05年03年2024 17時08"},
      // The earliest file time Windows knows: the year keeps four digits.
      {{1601, 1, 1, 0, 0}, "/", ":", "Versão: 01/01/1601 00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionLine(c.time, c.dateSeparator, c.timeSeparator), c.line);
  }
}

TEST(VersionLine, TheUnavailableLineIsStillAVersionLine) {
  EXPECT_TRUE(std::string(kVersionUnavailable).starts_with(kVersionPrefix));
  EXPECT_GT(kVersionUnavailable.size(), kVersionPrefix.size());
}

struct ErrorTextCase {
  std::string message;
  std::string shown;
};

TEST(ErrorBoxText, AFullStopOnlyAfterACharacterAboveTheFullStop) {
  const ErrorTextCase cases[] = {
      {"Não foi possível gravar em C:\\a\\b.ini", "Não foi possível gravar em C:\\a\\b.ini."},
      {"Not enough timers available", "Not enough timers available."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(see above)", "(see above)"},
      {"a, b,", "a, b,"},
      {"minus-", "minus-"},  // "-" is below "."
      {"slash/", "slash/."},
      {"digit 7", "digit 7."},
      {"", ""},
      {"Pasta sem ç", "Pasta sem ç."},  // the last byte of a letter outside ASCII is above "."
      {"end ", "end "},                 // a space is below "."
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace kalvero
