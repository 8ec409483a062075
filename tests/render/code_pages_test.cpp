#include "render/code_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace kalvero::render {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  CodePage page;
  std::string utf8;
};

class DecodeTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, GivesTheTextAsUtf8) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeText(c.bytes, c.page), c.utf8);
}

// The Portuguese letters each code page carries at its own byte values, and what a page that
// lacks a byte, or a broken UTF-8 sequence, reads as: one U+FFFD per bad byte, nothing dropped.
INSTANTIATE_TEST_SUITE_P(
    CodePages, DecodeTextTest,
    ::testing::Values(
        DecodeCase{"Ascii", "PEDIDO 123", CodePage::Windows1252, "PEDIDO 123"},
        DecodeCase{"Windows1252", "Jo\xE3o A\xE7\xFA\x63\x61r", CodePage::Windows1252,
                   "João Açúcar"},
        DecodeCase{"Windows1252Undefined", "a\x81z", CodePage::Windows1252, "a\uFFFDz"},
        DecodeCase{"Windows1252Euro", "\x80", CodePage::Windows1252, "€"},
        DecodeCase{"Cp850", "Jo\xC6o \x87\xE4", CodePage::Cp850, "João çõ"},
        DecodeCase{"Cp860", "Jo\x84o \x87\x94", CodePage::Cp860, "João çõ"},
        DecodeCase{"Cp437", "\x87\x82\xA0", CodePage::Cp437, "çéá"},
        DecodeCase{"Utf8", "Jo\xC3\xA3o", CodePage::Utf8, "João"},
        DecodeCase{"Utf8Truncated", "a\xC3", CodePage::Utf8, "a\uFFFD"},
        DecodeCase{"Utf8Overlong", "\xC0\xAF", CodePage::Utf8, "\uFFFD\uFFFD"},
        DecodeCase{"Utf8Surrogate", "\xED\xA0\x80", CodePage::Utf8, "\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"Utf8FourBytes", "\xF0\x9F\x93\xA6", CodePage::Utf8, "\U0001F4E6"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kalvero::render
