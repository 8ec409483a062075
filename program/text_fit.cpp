#include "program/text_fit.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "program/window_design.h"

namespace kalvero {

namespace {

constexpr char kEllipsis[] = "…";
constexpr char kQuote = '"';
constexpr char kSpace = ' ';
// Punctuation that ends a sentence's clause, not a name.
constexpr std::string_view kClauseEnd = ".,;";

// Whether the space at `index` of `text` lies inside a phrase kept on one line.
bool InsideTogether(std::string_view text, std::size_t index, std::string_view together) {
  if (together.empty()) return false;
  for (std::size_t at = text.find(together); at != std::string_view::npos;
       at = text.find(together, at + 1)) {
    if (at < index && index < at + together.size()) return true;
  }
  return false;
}

// The next space of `text` from `start` a line may break at, or the text's end.
std::size_t NextBreak(std::string_view text, std::size_t start, std::string_view together) {
  std::size_t end = text.find(kSpace, start);
  while (end != std::string_view::npos && InsideTogether(text, end, together)) {
    end = text.find(kSpace, end + 1);
  }
  return end == std::string_view::npos ? text.size() : end;
}

// The lines of `text` broken between words (never inside `together`), or nothing when they are more
// than `lines` or a word is wider than a line.
std::optional<std::string> Wrap(std::string_view text, int width, int lines,
                                const TextWidth& measure, std::string_view together) {
  std::string result;
  std::string line;
  int count = 0;
  auto flush = [&] {
    if (count++ > 0) result += '\n';
    result += line;
    line.clear();
  };
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = NextBreak(text, start, together);
    const std::string_view word = text.substr(start, end - start);
    std::string longer = line.empty() ? std::string(word) : line + kSpace + std::string(word);
    if (measure(longer) <= width) {
      line = std::move(longer);
    } else {
      if (measure(word) > width) return std::nullopt;
      if (!line.empty()) flush();
      line = std::string(word);
    }
    start = end + 1;
  }
  flush();
  if (count > lines) return std::nullopt;
  return result;
}

// Where the name is in `sentence`: [first, last).
struct Span {
  std::size_t first = 0;
  std::size_t last = 0;
};
Span NameIn(std::string_view sentence) {
  const std::size_t open = sentence.find(kQuote);
  if (open != std::string_view::npos) {
    const std::size_t close = sentence.find(kQuote, open + 1);
    if (close != std::string_view::npos && close > open + 1) return {open + 1, close};
  }
  Span longest;
  std::size_t start = 0;
  while (start < sentence.size()) {
    std::size_t end = sentence.find(kSpace, start);
    if (end == std::string_view::npos) end = sentence.size();
    std::size_t last = end;
    while (last > start && kClauseEnd.find(sentence[last - 1]) != std::string_view::npos) --last;
    if (last - start > longest.last - longest.first) longest = {start, last};
    start = end + 1;
  }
  return longest;
}

// The starts of the UTF-8 characters of `text`, and its end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) starts.push_back(index);
  }
  starts.push_back(text.size());
  return starts;
}

}  // namespace

FittedSentence FitSentence(std::string_view sentence, int width, int lines,
                           const TextWidth& measure, std::string_view together) {
  if (std::optional<std::string> whole = Wrap(sentence, width, lines, measure, together)) {
    return {std::move(*whole), false};
  }
  const Span name = NameIn(sentence);
  const std::string_view before = sentence.substr(0, name.first);
  const std::string_view inside = sentence.substr(name.first, name.last - name.first);
  const std::string_view after = sentence.substr(name.last);
  const std::vector<std::size_t> starts = CharacterStarts(inside);
  const std::size_t characters = starts.size() - 1;
  // The name keeping `kept` of its characters, half from its start and half from its end.
  auto keeping = [&](std::size_t kept) {
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    std::string text(before);
    text.append(inside.substr(0, starts[head]));
    text.append(kEllipsis);
    text.append(inside.substr(starts[characters - tail]));
    text.append(after);
    return text;
  };
  // The most characters that fit: fewer never make the sentence wider.
  std::optional<std::string> best;
  std::size_t low = 0;
  std::size_t high = characters == 0 ? 0 : characters - 1;
  while (low <= high) {
    const std::size_t kept = low + (high - low) / 2;
    if (std::optional<std::string> fitted = Wrap(keeping(kept), width, lines, measure, together)) {
      best = std::move(fitted);
      low = kept + 1;
    } else {
      if (kept == 0) break;
      high = kept - 1;
    }
  }
  if (best) return {std::move(*best), true};
  // Nothing fits: the shortest sentence, one line, for the label to cut.
  return {keeping(0), true};
}

Label1Text FitLabel1(std::string_view sentence, int width, const TextWidth& measure) {
  FittedSentence fitted = FitSentence(sentence, width, window_design::kLabel1Lines, measure,
                                      window_design::kLabel1Model);
  return {std::move(fitted.text), fitted.shortened ? std::string(sentence) : std::string()};
}

}  // namespace kalvero
