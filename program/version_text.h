// The version line of the main window: the executable's last-write time, in the user's regional
// date and time separators.
#pragma once

#include <string>
#include <string_view>

namespace kalvero {

// A local time to the minute: seconds and milliseconds are dropped, not rounded.
struct VersionTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
};

// Starts the line; the time follows it.
inline constexpr std::string_view kVersionPrefix = "Versão: ";
// Shown when the executable's last-write time cannot be read: the line is never left empty.
inline constexpr std::string_view kVersionUnavailable = "Versão: indisponível";
// The separators of the pattern "dd/mm/yyyy hh:mm", used when the regional one is longer.
inline constexpr char kStandardDateSeparator = '/';
inline constexpr char kStandardTimeSeparator = ':';

// The separator put into the pattern for a regional setting (UTF-8): the setting itself when it
// is one character, `standard` when it is longer, nothing when it is empty.
std::string RegionalSeparator(std::string_view setting, char standard);

// "Versão: dd/mm/yyyy hh:mm" with the regional settings' separators.
std::string VersionLine(const VersionTime& time, std::string_view dateSeparatorSetting,
                        std::string_view timeSeparatorSetting);

}  // namespace kalvero
