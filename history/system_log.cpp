/*
 * Translates record entries into events for the system's log, and words the line the record gets
 * when that log refuses one. It holds no state and writes nothing itself.
 */
#include "history/system_log.h"

#include "history/pass_journal.h"

namespace kalvero {

namespace {

constexpr char kNotWrittenText[] = "não foi possível gravar no log do sistema: ";
// Entries were dropped while the system's log held the ones before them.
constexpr char kNoAnswerText[] = "o log do sistema não responde";
constexpr char kNotWrittenAfterText[] = "; os avisos desta execução ficam só neste histórico";

}  // namespace

std::optional<SystemLogEvent> SystemLogEventOf(const LogEntry& entry) {
  for (const SystemLogOutcome& goes : kSystemLogOutcomes) {
    // The table is also the filter: an outcome without a row falls out of the loop and gives
    // nullopt.
    if (goes.outcome != entry.outcome) continue;
    return SystemLogEvent{
        .level = goes.level,
        .id = goes.id,
        .text = CleanRecordText(entry.reason),
        .outcome = std::string(OutcomeWord(entry.outcome)),
        .printer = CleanRecordText(entry.target),
        .size = entry.size,
    };
  }
  return std::nullopt;
}

std::string SystemLogNotWrittenText(const std::error_code& cause) {
  // Timeout is caught first because CauseText has no words for it and would show only a number.
  const std::string why = cause == std::errc::timed_out ? kNoAnswerText : CauseText(cause);
  return kNotWrittenText + why + kNotWrittenAfterText;
}

}  // namespace kalvero
