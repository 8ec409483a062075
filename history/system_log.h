// The system's own log, beside the record: IT watches thirty desks with the tools it already runs
// (the Windows Application event log, the journal on Linux) instead of reading thirty records.
// Only what someone must act on goes there: a label that was not printed and a problem that stops
// the monitor, with the problem's end. The text is the record's own; the outcome, the printer and
// the size go as fields of their own, so a filter needs no parsing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "history/label_log.h"

namespace kalvero {

// The source (Windows) and the syslog identifier (journal) the entries go under.
inline constexpr char kSystemLogSource[] = "kalveroMonitorArgox";

enum class SystemLogLevel {
  Error,        // a label was not printed: filed into "Erro", someone must print it again
  Warning,      // the monitor stopped: labels wait in the folder until the problem is fixed
  Information,  // that problem is gone
};

// One entry as the system's log takes it.
struct SystemLogEvent {
  SystemLogLevel level = SystemLogLevel::Error;
  // The event's number on Windows, one per outcome (resources/eventos.mc words each one).
  std::uint16_t id = 0;
  std::string text;     // the record's reason, as the record keeps it
  std::string outcome;  // the record's word: "erro", "recusada", "problema", "resolvido"
  std::string printer;  // the printer's "Porta" text; empty for a problem
  std::optional<std::uintmax_t> size;
  bool operator==(const SystemLogEvent&) const = default;
};

// What goes to the system's log for a record entry: nothing for a printed label, one still being
// written ("adiada", recorded again once it is printed or filed) and one that disappeared
// ("sumiu": someone took it away, nothing to act on).
std::optional<SystemLogEvent> SystemLogEventOf(const LogEntry& entry);

// The outcomes that go, each with its level and event number, in the words' order.
struct SystemLogOutcome {
  LogOutcome outcome;
  SystemLogLevel level;
  std::uint16_t id;
};
inline constexpr SystemLogOutcome kSystemLogOutcomes[] = {
    {LogOutcome::Failed, SystemLogLevel::Error, 1},
    {LogOutcome::Refused, SystemLogLevel::Error, 2},
    {LogOutcome::ProblemStarted, SystemLogLevel::Warning, 3},
    {LogOutcome::ProblemEnded, SystemLogLevel::Information, 4},
};

// The record's line, once, when the system's log did not take an entry.
std::string SystemLogNotWrittenText(const std::error_code& cause);

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  // Writes one entry; may wait (a local call, a datagram), so never on the window's thread. The
  // cause when the system did not take it. Never throws.
  virtual std::error_code Write(const SystemLogEvent& event) noexcept = 0;
};

// The system's: the journal (Linux), the Application event log (Windows). Opens nothing until its
// first entry.
std::shared_ptr<SystemLog> MakeSystemLog();

}  // namespace kalvero
