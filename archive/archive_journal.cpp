/*
 * Keeps archive entries as lines of text, one file per month, and reads them back so that an index
 * can be made again from them. A write opens the month's file, appends one line and flushes it, so
 * the folder path is the only state kept between calls. Reading goes from the newest month to the
 * oldest, tries a complete line first as an entry and then as a pruning mark, and skips what is
 * neither. Leaving out the entries a mark covers is up to the caller.
 */
#include "archive/archive_journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "support/plain_file.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJournalFolder = "diario";
constexpr std::string_view kMonthFileSuffix = ".txt";
// "2026-12.txt"
constexpr std::size_t kMonthFileNameLength = 11;
constexpr char kFieldSeparator = '\t';
constexpr char kLineEnd = '\n';
constexpr std::string_view kNoReprint = "-";
constexpr std::string_view kPrunedWord = "podadas";
// A month of a very busy desk is tens of megabytes; a file far larger is not the journal's, and
// is read no further than this.
constexpr std::uintmax_t kMaxMonthFileBytes = 512ull * 1024 * 1024;

// The whole text must be a positive decimal number that fits 64 bits: "12" gives 12, while "",
// "+12", "12a", "0" and an overflowing number give nothing. A minus is refused by hand because
// from_chars would read it.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// The year and month a month file's name gives, or nothing for any other name.
std::optional<std::pair<int, int>> MonthOfName(const std::string& name) {
  if (name.size() != kMonthFileNameLength || name[4] != '-' || name.substr(7) != kMonthFileSuffix) {
    return std::nullopt;
  }
  int year = 0, month = 0;
  const auto y = std::from_chars(name.data(), name.data() + 4, year);
  const auto m = std::from_chars(name.data() + 5, name.data() + 7, month);
  if (y.ptr != name.data() + 4 || m.ptr != name.data() + 7 || month < 1 || month > 12) {
    return std::nullopt;
  }
  return std::pair{year, month};
}

// Adds one line and reports success only once Flush has succeeded. The folder is created only
// after an open fails for want of it, and then the open is tried once more.
std::error_code AppendFlushed(const fs::path& file, std::string_view line) {
  std::error_code error;
  PlainFile out = PlainFile::Open(file, PlainFile::Access::Append, error);
  if (!out && error == std::errc::no_such_file_or_directory) {
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    out = PlainFile::Open(file, PlainFile::Access::Append, error);
  }
  if (!out) return error;
  std::string text(line);
  // A line cut short by a crash must not swallow this one.
  const std::uintmax_t size = out.Size().value_or(0);
  // An unknown size counts as 0 and skips this look at the last byte. The line break goes in front
  // of the new text, so both reach the file in one append.
  if (size > 0) {
    const std::optional<std::string> last = out.ReadAt(size - 1, 1);
    if (last && !last->empty() && last->front() != kLineEnd) text.insert(text.begin(), kLineEnd);
  }
  if ((error = out.Append(text))) return error;
  return out.Flush();
}

std::string ReadWhole(const fs::path& file) {
  std::error_code error;
  const PlainFile in = PlainFile::Open(file, PlainFile::Access::Read, error);
  if (!in) return {};
  const std::uintmax_t size = std::min(in.Size().value_or(0), kMaxMonthFileBytes);
  return in.ReadAt(0, static_cast<std::size_t>(size)).value_or(std::string());
}

}  // namespace

std::string FormatJournalLine(const JournalEntry& entry) {
  std::string line = std::to_string(entry.id);
  line += kFieldSeparator;
  line += entry.reprintOf ? std::to_string(*entry.reprintOf) : std::string(kNoReprint);
  line += kFieldSeparator;
  line += FormatLogLine(entry.record);
  return line;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
  const std::size_t first = line.find(kFieldSeparator);
  if (first == std::string_view::npos) return std::nullopt;
  // Only the first two tabs split the line; later ones belong to the record's part, which goes
  // whole to ParseLogLine.
  const std::size_t second = line.find(kFieldSeparator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto id = ParseNumber(line.substr(0, first));
  const std::string_view reprint = line.substr(first + 1, second - first - 1);
  const auto reprintOf =
      reprint == kNoReprint ? std::optional<std::int64_t>() : ParseNumber(reprint);
  // An empty reprintOf can mean "-" or a number that did not parse, and this check tells them
  // apart: with "-" the entry is simply no reprint, with "x" the line is refused.
  if (!id || (reprint != kNoReprint && !reprintOf)) return std::nullopt;
  auto record = ParseLogLine(line.substr(second + 1));
  if (!record) return std::nullopt;
  return JournalEntry{*id, reprintOf, std::move(*record)};
}

std::string FormatPrunedLine(std::int64_t through) {
  return std::string(kPrunedWord) + kFieldSeparator + std::to_string(through) + kLineEnd;
}

std::optional<std::int64_t> ParsePrunedLine(std::string_view line) {
  if (!line.starts_with(kPrunedWord) || line.size() <= kPrunedWord.size() ||
      line[kPrunedWord.size()] != kFieldSeparator) {
    return std::nullopt;
  }
  return ParseNumber(line.substr(kPrunedWord.size() + 1));
}

ArchiveJournal::ArchiveJournal(const fs::path& folder)
    : folder_(folder / std::string(kJournalFolder)) {}

fs::path ArchiveJournal::MonthFile(const LocalTime& time) const {
  char name[32];
  // The zero padding matters: March 2026 gives "2026-03.txt", which has the fixed length
  // MonthOfName asks for and makes names sort by date.
  std::snprintf(name, sizeof name, "%04d-%02d", time.year, time.month);
  return folder_ / (std::string(name) + std::string(kMonthFileSuffix));
}

std::error_code ArchiveJournal::Append(const JournalEntry& entry) noexcept {
  try {
    return AppendFlushed(MonthFile(entry.record.time), FormatJournalLine(entry));
  } catch (...) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

std::error_code ArchiveJournal::AppendPruned(
    std::int64_t through, const LocalTime& month,
    const std::function<bool(int year, int month)>& stillUsed) noexcept {
  try {
    const fs::path written = MonthFile(month);
    // The mark is on the disk before any month file goes, so a failure here leaves them all in
    // place.
    if (const std::error_code error = AppendFlushed(written, FormatPrunedLine(through))) {
      return error;
    }
    std::error_code error;
    // The paths are collected first because removing files during the walk could change what the
    // iterator visits.
    std::vector<fs::path> unused;
    for (fs::directory_iterator item(folder_, error), end; !error && item != end;
         item.increment(error)) {
      const auto named = MonthOfName(item->path().filename().string());
      if (named && item->path() != written && !stillUsed(named->first, named->second)) {
        unused.push_back(item->path());
      }
    }
    // A file that cannot be removed is no error: the mark is already written, and a rebuild skips
    // the entries it covers.
    for (const fs::path& file : unused) fs::remove(file, error);
    return {};
  } catch (...) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

ArchiveJournal::Contents ArchiveJournal::Read(
    std::optional<std::int64_t> newestOnlyAbove) const noexcept {
  Contents contents;
  try {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator item(folder_, error), end; !error && item != end;
         item.increment(error)) {
      std::string name = item->path().filename().string();
      if (MonthOfName(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    // Months are collected newest first so that reading can stop early; the last loop turns them
    // round again, and entries keep their order within a file.
    std::vector<std::vector<JournalEntry>> months;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
      std::vector<JournalEntry> month;
      bool above = false;
      const std::string text = ReadWhole(folder_ / *name);
      for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find(kLineEnd);
        // A last line without its end was cut short while being written.
        if (end == std::string_view::npos) break;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto entry = ParseJournalLine(line)) {
          above = above || !newestOnlyAbove || entry->id > *newestOnlyAbove;
          month.push_back(std::move(*entry));
        } else if (const auto pruned = ParsePrunedLine(line)) {
          contents.prunedThrough = std::max(contents.prunedThrough, *pruned);
        }
      }
      months.push_back(std::move(month));
      // This file's entries stay in the result even when it ends the reading. With a bound of 120,
      // a December file holding 118 to 122 and a November one holding 90 to 117 are both read and
      // October is not, so the caller must still skip 120 and below.
      if (newestOnlyAbove && !above) break;
    }
    for (auto month = months.rbegin(); month != months.rend(); ++month) {
      for (JournalEntry& entry : *month) contents.entries.push_back(std::move(entry));
    }
  } catch (...) {
    // What was read so far is still good.
  }
  return contents;
}

}  // namespace kalvero
