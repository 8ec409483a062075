// Fitting a sentence into the few lines a label has, below any shell: the shell only measures
// texts in its font and shows the lines it is given.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kalvero {

// A text's width in the label's font, in the unit of the width it must fit in.
using TextWidth = std::function<int(std::string_view)>;

// What a sentence looks like in a label of `lines` lines no wider than `width`.
struct FittedSentence {
  std::string text;        // its lines, "\n" between them
  bool shortened = false;  // part of the name is left out: the whole sentence is worth a tip
};

// Breaks `sentence` between words, never inside the phrase `together`, into at most `lines` lines
// no wider than `width`. When it does not fit even so, the name it holds loses its middle to "…",
// as little as lets it fit, so the start and the end of a device path or a printer's name stay
// readable: the name is the text between its first pair of double quotes, else its longest word
// (a path, an address). A word no line can hold is left to be cut by the label.
FittedSentence FitSentence(std::string_view sentence, int width, int lines,
                           const TextWidth& measure, std::string_view together = {});

// Label1 of the page "Controle", which says where the labels go: its text on the lines the
// window's design gives it, no wider than `width` (the design's kLabel1Widest in the shell's
// unit), the printer's model on one line, and its tip, the whole sentence when the text leaves
// part of the name out, else empty (no tip).
struct Label1Text {
  std::string text;
  std::string tip;
};
Label1Text FitLabel1(std::string_view sentence, int width, const TextWidth& measure);

}  // namespace kalvero
