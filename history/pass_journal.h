// The once-per-problem rule: decides, after each pass over the monitored folder, which events go
// into the record and which one the operator is told about at once (the tray balloon).
//
// A label is recorded at every pass that finds one, except that a label still being written is
// recorded once however many passes find it so (a slow writer must not fill the record). A
// problem that stops passes is recorded once when it starts and once when it ends: the timer
// meets it every ten seconds, and a record of thousands of identical lines hides the labels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/label_log.h"
#include "monitor/pass_state.h"

namespace kalvero {

// The text the record and the balloon show for a problem.
std::string ProblemText(const Problem& problem);

// What the operator is told at once.
struct Notice {
  std::string title;
  std::string text;
  bool operator==(const Notice&) const = default;
};
inline constexpr char kNoticeLabelFailedTitle[] = "Etiqueta não impressa";
inline constexpr char kNoticeProblemTitle[] = "Monitoramento parado";

struct PassReport {
  std::vector<LogEntry> records;  // in the order they happened
  std::optional<Notice> notice;
};

class PassJournal {
 public:
  // Feeds one pass's state; `now` stamps the records.
  PassReport Judge(const PassState& state, const LocalTime& now);

 private:
  std::optional<Problem> problem_;
  bool labelDeferred_ = false;
};

}  // namespace kalvero
