// Labels kept in a sample folder for the pictures of the guide, each written at a time of the
// sample morning so the page "Histórico" lists it beside the record's entry that handled it.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace kalvero::testing {

// The sample morning: 15 December 2026, local time.
inline constexpr int kSampleYear = 2026;
inline constexpr int kSampleMonth = 12;
inline constexpr int kSampleDay = 15;
// What every sample label holds: a small label in the printer's language.
inline constexpr char kSampleLabelBytes[] = "^XA^FDkalvero^FS^XZ";

struct SampleLabel {
  const char* file;  // relative to the sample folder, in a subfolder that exists
  int hour, minute, second;
};

inline void WriteSampleLabels(const std::filesystem::path& folder,
                              std::initializer_list<SampleLabel> labels) {
  for (const SampleLabel& label : labels) {
    const std::filesystem::path file = folder / label.file;
    std::ofstream(file, std::ios::binary) << kSampleLabelBytes;
    std::tm local{};
    local.tm_year = kSampleYear - 1900;
    local.tm_mon = kSampleMonth - 1;
    local.tm_mday = kSampleDay;
    local.tm_hour = label.hour;
    local.tm_min = label.minute;
    local.tm_sec = label.second;
    local.tm_isdst = -1;
    const auto written = std::chrono::system_clock::from_time_t(std::mktime(&local));
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(written));
  }
}

}  // namespace kalvero::testing
