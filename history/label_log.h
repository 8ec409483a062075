// The record of what happened to the labels: one line per event in a UTF-8 text file beside the
// settings file, so an operator can open it in Notepad and the window can show it again after a
// restart.
//
// Line format, fields separated by one tab:
//   2026-12-15 10:31:02<TAB>impressa<TAB>LPT1:<TAB>1234<TAB>a impressora aceitou a etiqueta
// date and time (local), outcome word, printer target, size in bytes ("-" when no label is
// concerned), reason, and, only when the event's label was kept in the archive, a sixth field: the
// kept label's name (archive/label_archive.h). Lines of earlier versions have five fields. In the
// target and the reason a backslash, tab, line feed and carriage return are written as \\, \t, \n
// and \r, and every other control character as \xHH, so one event is always one line and reads back
// unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "history/local_time.h"

namespace kalvero {

inline constexpr std::string_view kLogFileName = "kalveroMonitorArgox.log";
// The older generation: the full file is renamed to this when the record reaches its cap.
inline constexpr std::string_view kOlderLogSuffix = ".1";
// The record's cap. With one older generation kept, the record holds between one and two caps of
// history (thousands of labels) and never grows further.
inline constexpr std::uintmax_t kLogCapBytes = 1024 * 1024;
// How many entries the window's history shows.
inline constexpr std::size_t kHistoryEntries = 200;

// The record's path: in the settings file's folder, where the program may write.
std::filesystem::path LogFileBeside(const std::filesystem::path& settingsFile);

enum class LogOutcome {
  Printed,         // "impressa": the printer took every byte
  Failed,          // "erro": not printed, filed into "Erro"
  Deferred,        // "adiada": still being written, left for a later pass
  Refused,         // "recusada": the path could not be handed to the printer safely
  Vanished,        // "sumiu": the label disappeared between finding and printing it
  ProblemStarted,  // "problema": something now stops every pass
  ProblemEnded,    // "resolvido": that problem is gone
};

// The word written for an outcome, and back.
std::string_view OutcomeWord(LogOutcome outcome);
std::optional<LogOutcome> OutcomeFromWord(std::string_view word);

struct LogEntry {
  LocalTime time;
  LogOutcome outcome = LogOutcome::Printed;
  std::string target;                  // printer target text, e.g. "LPT1:"; may be empty
  std::optional<std::uintmax_t> size;  // label size in bytes; none for problem events
  std::string reason;                  // short Brazilian Portuguese text
  // The kept label's name (64 lowercase hex digits, a LabelId of the archive); empty when none was
  // kept.
  std::string label{};
  bool operator==(const LogEntry&) const = default;
};

// A text as the record keeps it: valid UTF-8 (what is not is replaced) of at most a record field's
// bytes, cut at a character boundary.
std::string CleanRecordText(std::string_view text);

// One line, ending in '\n'. Invalid UTF-8 in the texts is replaced, and texts longer than a
// record line may hold are cut at a character boundary.
std::string FormatLogLine(const LogEntry& entry);
// One line without its '\n' (a trailing '\r' is accepted), with or without the label's field.
// Nothing for anything else: a line cut short, a stray text, binary junk, a label field that is
// no label's name.
std::optional<LogEntry> ParseLogLine(std::string_view line);

class LabelLog {
 public:
  // `file` is the record's path (the caller puts it beside the settings file).
  explicit LabelLog(std::filesystem::path file, std::uintmax_t capBytes = kLogCapBytes);

  // Appends one line, first moving a file that would pass the cap to the older generation.
  // Never throws: a record that cannot be written is lost (false, and LastFailure says why), the
  // caller carries on. A link at the record's name is not written through, nor is anything that is
  // not a regular file (PlainFileError).
  bool Append(const LogEntry& entry) noexcept;
  // Why the latest Append failed; clear after one that succeeded. A full record that cannot be
  // moved aside reads as std::errc::file_too_large.
  const std::error_code& LastFailure() const { return lastFailure_; }

  // The latest `count` entries, newest first, from the record and its older generation. Reads at
  // most the last two caps of each file, so a huge or foreign file costs no more than a full
  // record; lines that cannot be read are skipped; a link at either name is not read. Never
  // throws: nothing readable gives nothing.
  std::vector<LogEntry> ReadLatest(std::size_t count = kHistoryEntries) const noexcept;

  const std::filesystem::path& File() const { return file_; }
  std::filesystem::path OlderFile() const;

 private:
  std::filesystem::path file_;
  std::uintmax_t capBytes_;
  std::error_code lastFailure_;
};

}  // namespace kalvero
