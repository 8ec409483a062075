/*
 * Builds the version line in one pass: each regional setting is first reduced to a separator, then
 * joined with zero-padded numbers around it.
 */
#include "program/version_text.h"

#include <cstdio>

namespace kalvero {

namespace {

// Counts characters, not bytes: a separator such as "·" takes two bytes in UTF-8.
std::size_t CodePoints(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The width is a minimum, so 7 gives "07" but 123 stays "123"; 16 bytes hold any 32-bit int with
// its sign and terminator.
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string FourDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", value);
  return text;
}

}  // namespace

std::string RegionalSeparator(std::string_view setting, char standard) {
  switch (CodePoints(setting)) {
    case 0:
      return {};
    case 1:
      return std::string(setting);
    // Two characters or more, such as ". ", end here.
    default:
      return std::string(1, standard);
  }
}

std::string VersionLine(const VersionTime& time, std::string_view dateSeparatorSetting,
                        std::string_view timeSeparatorSetting) {
  const std::string date = RegionalSeparator(dateSeparatorSetting, kStandardDateSeparator);
  const std::string clock = RegionalSeparator(timeSeparatorSetting, kStandardTimeSeparator);
  // With both settings empty the digits run together: 5 March 2024, 9:07 ends in "05032024 0907".
  return std::string(kVersionPrefix) + TwoDigits(time.day) + date + TwoDigits(time.month) + date +
         FourDigits(time.year) + " " + TwoDigits(time.hour) + clock + TwoDigits(time.minute);
}

}  // namespace kalvero
