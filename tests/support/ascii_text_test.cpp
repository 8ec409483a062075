#include "support/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvero {
namespace {

// The three trims differ only in which characters they take off; each row says what each keeps.
TEST(AsciiTrim, EachTrimTakesOffOnlyItsCharacters) {
  const struct {
    std::string in, blanks, profile, controlAndSpace;
  } cases[] = {
      {"", "", "", ""},
      {" \t ", "", "", ""},
      {"  C:\\x\t", "C:\\x", "C:\\x", "C:\\x"},
      {"a b", "a b", "a b", "a b"},  // inner characters are kept by all
      {"\v\f\rx\r", "\v\f\rx\r", "x", "x"},
      {"\nx\n", "\nx\n", "\nx\n", "x"},  // a line break ends a profile line: it is not trimmed
      {" \x01pasta\x1f ", "\x01pasta\x1f", "\x01pasta\x1f", "pasta"},
      {std::string("\0x\0", 3), std::string("\0x\0", 3), std::string("\0x\0", 3), "x"},
      {"\x7fx\x7f", "\x7fx\x7f", "\x7fx\x7f", "\x7fx\x7f"},  // 127 is above 32
      // UTF-8 "ção" and a no-break space (C2 A0): no byte of a sequence is trimmed.
      {"\xc3\xa7\xc3\xa3o ", "\xc3\xa7\xc3\xa3o", "\xc3\xa7\xc3\xa3o", "\xc3\xa7\xc3\xa3o"},
      {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimBlanks(c.in), c.blanks) << c.in;
    EXPECT_EQ(TrimProfileWhitespace(c.in), c.profile) << c.in;
    EXPECT_EQ(TrimControlAndSpace(c.in), c.controlAndSpace) << c.in;
  }
}

TEST(AsciiCase, OnlyAsciiLettersMatchAcrossCase) {
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"Argox", "aRGOX", true},
      {"LPT1:", "lpt1:", true},
      {"Argox", "Argo", false},
      // Characters 32 apart that are not letters stay different.
      {"@[\\]^_", "`{|}~\x7f", false},
      {"\xc3\x87", "\xc3\xa7", false},  // "Ç" and "ç": no case folding beyond ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(AsciiCase, PrefixIgnoresCaseOnBothSides) {
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("cups:Argox", "CUPS:"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("COM3:9600", "com"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("x", ""));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("CO", "COM"));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase(" COM1", "COM"));
}

}  // namespace
}  // namespace kalvero
