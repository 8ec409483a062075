// The archive's own journal: what the index holds, as text, so the index can always be made
// again. One file per month ("diario/2026-12.txt", by the entry's time), one line per entry:
//   <number><TAB><number of the entry it printed again, or "-"><TAB><the record's line>
// where the record's line is history/label_log.h's, with the label's field; and, when the bounds
// removed entries, a line "podadas<TAB><number>": every entry up to that number is gone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "history/label_log.h"

namespace kalvero {

struct JournalEntry {
  std::int64_t id = 0;
  std::optional<std::int64_t> reprintOf;
  LogEntry record;
  bool operator==(const JournalEntry&) const = default;
};

std::string FormatJournalLine(const JournalEntry& entry);
// An entry's line without its '\n'; nothing for any other line.
std::optional<JournalEntry> ParseJournalLine(std::string_view line);
std::string FormatPrunedLine(std::int64_t through);
std::optional<std::int64_t> ParsePrunedLine(std::string_view line);

class ArchiveJournal {
 public:
  // `folder` is the archive's folder.
  explicit ArchiveJournal(const std::filesystem::path& folder);

  // Appends the entry's line to its month's file and waits until it is on the disk.
  std::error_code Append(const JournalEntry& entry) noexcept;
  // Appends "podadas" to the file of `month` (an entry's time); then removes the month files
  // `stillUsed` says hold no entry now (never the one just written).
  std::error_code AppendPruned(std::int64_t through, const LocalTime& month,
                               const std::function<bool(int year, int month)>& stillUsed) noexcept;

  struct Contents {
    std::vector<JournalEntry> entries;  // in the files' order, month by month
    std::int64_t prunedThrough = 0;
  };
  // Every month file, oldest first. `newestOnlyAbove`: reading stops, newest month first, at the
  // first file whose entries are all at or below it (what an index that is only behind needs).
  Contents Read(std::optional<std::int64_t> newestOnlyAbove = std::nullopt) const noexcept;

  const std::filesystem::path& Folder() const { return folder_; }
  // The month file an entry of `time` goes to.
  std::filesystem::path MonthFile(const LocalTime& time) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace kalvero
