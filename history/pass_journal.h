// The once-per-problem rule: decides, after each pass over the monitored folder, which events go
// into the record and which one the operator is told about at once (the tray balloon).
//
// A label is recorded at every pass that finds one, except that a label still being written is
// recorded once however many passes find it so (a slow writer must not fill the record). A
// problem that stops passes is recorded once when it starts and once when it ends: the timer
// meets it every ten seconds, and a record of thousands of identical lines hides the labels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "history/label_log.h"
#include "monitor/pass_state.h"

namespace kalvero {

// The text the record and the balloon show for a problem.
std::string ProblemText(const Problem& problem);

// The text shown when the record at `file` cannot be written, with its cause in the user's
// language: "não foi possível gravar o histórico em <file>: sem permissão".
std::string RecordNotWrittenText(const std::filesystem::path& file, const std::error_code& cause);

// A system's cause in the user's language ("sem permissão"); one without words is named by its
// number ("erro do sistema 5").
std::string CauseText(const std::error_code& cause);

// What the operator is told at once.
struct Notice {
  std::string title;
  std::string text;
  bool operator==(const Notice&) const = default;
};
inline constexpr char kNoticeLabelFailedTitle[] = "Etiqueta não impressa";
inline constexpr char kNoticeProblemTitle[] = "Monitoramento parado";
// Labels still print while the record cannot be written: not a stop, but nothing is kept.
inline constexpr char kNoticeRecordTitle[] = "Histórico não gravado";

struct PassReport {
  std::vector<LogEntry> records;  // in the order they happened
  std::optional<Notice> notice;
};

class PassJournal {
 public:
  // Feeds one pass's state; `now` stamps the records.
  PassReport Judge(const PassState& state, const LocalTime& now);

  // Feeds what became of writing a pass's records: the text of why they could not be written
  // (RecordNotWrittenText), or nullopt when they were. Said once when it starts (with a notice)
  // and once when it ends, like a problem of the passes, and independently of those. The
  // records it returns are for the history page; the record itself may not take them.
  PassReport JudgeRecordWriting(const std::optional<std::string>& failure, const LocalTime& now);

 private:
  std::optional<Problem> problem_;
  std::optional<std::string> recordFailure_;
  bool labelDeferred_ = false;
};

}  // namespace kalvero
