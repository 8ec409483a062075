// Trimming and case-insensitive comparison of ASCII text inside UTF-8 strings. Bytes above 127
// (every byte of a multi-byte sequence) are never trimmed and never change case.
#pragma once

#include <cstddef>
#include <string_view>

namespace kalvero {

// Spaces and tabs: what the "Porta" text may carry around the printer it names.
inline constexpr std::string_view kBlanks = " \t";
// What the Windows profile functions take off names and values of an .ini line.
inline constexpr std::string_view kProfileWhitespace = " \t\v\f\r";

// Removes every leading and trailing character of `characters`.
constexpr std::string_view TrimAny(std::string_view text, std::string_view characters) {
  const auto first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// Removes leading and trailing spaces and tabs only.
constexpr std::string_view TrimBlanks(std::string_view text) {
  return TrimAny(text, kBlanks);
}

// Removes leading and trailing spaces, tabs, vertical tabs, form feeds and carriage returns.
constexpr std::string_view TrimProfileWhitespace(std::string_view text) {
  return TrimAny(text, kProfileWhitespace);
}

// Removes every leading and trailing character whose code is 32 (space) or lower: every control
// character, the line breaks and the null included.
constexpr std::string_view TrimControlAndSpace(std::string_view text) {
  const auto removed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && removed(text[first])) ++first;
  while (last > first && removed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace kalvero
