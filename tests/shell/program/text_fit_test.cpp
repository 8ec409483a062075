// Label1's sentence fitted into its lines: broken between words, and when that is not enough the
// middle of the name left out, as little as lets it fit.
#include "program/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "program/window_design.h"

namespace kalvero {
namespace {

// Every character one unit wide, whatever its bytes: widths are easy to count in the cases.
int Characters(std::string_view text) {
  int count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(FitSentenceTest, BreaksBetweenWordsAndLeavesOutTheMiddleOfTheNameOnlyWhenItMust) {
  struct Case {
    const char* name;
    std::string sentence;
    int width;
    FittedSentence expected;
  };
  const Case cases[] = {
      {"fits on one line", "pela porta LPT1.", 20, {"pela porta LPT1.", false}},
      {"exactly the width", "pela porta LPT1.", 16, {"pela porta LPT1.", false}},
      {"broken between words",
       "pela porta LPT1 em uma Argox.",
       16,
       {"pela porta LPT1\nem uma Argox.", false}},
      // The quotes stay; the name keeps its start and its end, one character more of its start
      // when the characters kept are odd.
      {"a quoted name",
       "pela fila \"Expedicao-Lenta-1\" hoje.",
       16,
       {"pela fila\n\"Expe…a-1\" hoje.", true}},
      // A name with spaces is one name, the quotes say where it is; it still breaks between words.
      {"a quoted name with spaces",
       "pela fila \"a b c d e f g h i j\" x.",
       12,
       {"pela fila \"a\nb c… i j\" x.", true}},
      // No quotes: the longest word, without the comma or the full stop that ends the clause.
      {"a device path",
       "pelo dispositivo /dev/usb/lp0-expedicao, em uma.",
       20,
       {"pelo dispositivo\n/dev/…dicao, em uma.", true}},
      {"a path at the end", "pelo /dev/usb/lp0-expedicao.", 12, {"pelo\n/dev/…dicao.", true}},
      // Characters, not bytes: an accented name is never cut inside a character.
      {"accented characters", "pela \"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇ\" já.", 10, {"pela\n\"ÇÇ…Ç\" já.", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FittedSentence fitted = FitSentence(c.sentence, c.width, 2, Characters);
    EXPECT_EQ(fitted.text, c.expected.text);
    EXPECT_EQ(fitted.shortened, c.expected.shortened);
  }
}

// Each line no wider than the label, and no more lines than it has, for every width from one where
// the whole sentence fits down to one where little more than the name's quotes are left.
TEST(FitSentenceTest, NoLineIsWiderThanTheLabelNorAreThereMoreLines) {
  const std::string sentence = "A impressão será feita pela impressora \"" + std::string(120, 'W') +
                               "\" do Windows, uma Argox OS 214 Plus ou compatível.";
  for (int width = 240; width >= 56; --width) {
    SCOPED_TRACE(width);
    const FittedSentence fitted = FitSentence(sentence, width, 2, Characters);
    int lines = 0;
    std::string_view rest = fitted.text;
    while (true) {
      ++lines;
      const std::size_t end = rest.find('\n');
      EXPECT_LE(Characters(rest.substr(0, end)), width);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    EXPECT_LE(lines, 2);
    EXPECT_EQ(fitted.shortened, fitted.text.find("…") != std::string::npos);
    EXPECT_EQ(fitted.text.rfind("A impressão será feita pela impressora \"W", 0), 0u);
  }
}

// A word no line can hold and no name left to shorten: the sentence's shortest form, on one
// line, for the label to cut.
TEST(FitSentenceTest, WhatCannotFitIsLeftToTheLabel) {
  const FittedSentence fitted =
      FitSentence("pela \"abcdef\" impressora-muito-longa", 10, 2, Characters);
  EXPECT_EQ(fitted.text, "pela \"…\" impressora-muito-longa");
  EXPECT_TRUE(fitted.shortened);
}

// Label1 has the design's lines, and its tip reads the sentence whole only when the text left
// part of the name out.
TEST(FitLabel1Test, TheTipIsTheWholeSentenceOnlyWhenShortened) {
  static_assert(window_design::kLabel1Lines == 2, "the cases count two lines");
  struct Case {
    const char* name;
    std::string sentence;
    int width;
    Label1Text expected;
  };
  const Case cases[] = {
      {"one line", "pela porta LPT1.", 20, {"pela porta LPT1.", ""}},
      {"two lines, nothing left out",
       "pela porta LPT1 em uma Argox.",
       16,
       {"pela porta LPT1\nem uma Argox.", ""}},
      {"the name shortened",
       "pela fila \"Expedicao-Lenta-1\" hoje.",
       16,
       {"pela fila\n\"Expe…a-1\" hoje.", "pela fila \"Expedicao-Lenta-1\" hoje."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Label1Text fitted = FitLabel1(c.sentence, c.width, Characters);
    EXPECT_EQ(fitted.text, c.expected.text);
    EXPECT_EQ(fitted.tip, c.expected.tip);
  }
}

// The printer's model is one name: a line breaks before it or after it, never inside it, and the
// text keeps its plain spaces. A name in quotes is still shortened as before.
TEST(FitLabel1Test, ThePrintersModelStaysOnOneLine) {
  struct Case {
    const char* name;
    std::string sentence;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      // Word by word the first line would end in "uma Argox" (59 characters).
      {"the CUPS sentence",
       "A impressão será feita pela fila \"Argox\" do CUPS, uma Argox OS 214 Plus ou compatível.",
       60,
       "A impressão será feita pela fila \"Argox\" do CUPS, uma\nArgox OS 214 Plus ou compatível."},
      // ... and here in "impressora Argox" (39).
      {"the port sentence", "pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.",
       40, "pela porta LPT1 em uma impressora\nArgox OS 214 Plus ou compatível."},
      {"a name shortened, the model whole", "pela fila \"Expedicao-Lenta-1\" Argox OS 214 Plus.",
       20, "pela fila \"Expe…a-1\"\nArgox OS 214 Plus."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitLabel1(c.sentence, c.width, Characters).text, c.expected);
  }
  // The design's sentence names the model as it is kept together.
  for (const window_design::ControlDesign<int>& row : window_design::WindowDesign<int>::kControls) {
    if (row.member != &WindowControls<int>::Label1) continue;
    EXPECT_NE(std::string_view(row.text).find(window_design::kLabel1Model), std::string_view::npos);
  }
}

}  // namespace
}  // namespace kalvero
