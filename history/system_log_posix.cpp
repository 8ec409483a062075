// The journal: one datagram per entry to the journal's socket (libsystemd's sd_journal_sendv).
// Without a journal on the system (no systemd) the library takes the entry and drops it, as it
// is meant to: such a desk has no journal for IT to read, and its record is told nothing.
#include <sys/uio.h>

#include <string>
#include <vector>

// The entries name the program, not this file's lines.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include "history/system_log.h"

namespace kalvero {

namespace {

// syslog's priorities, which the journal keeps as PRIORITY.
constexpr int kPriorityError = 3;
constexpr int kPriorityWarning = 4;
constexpr int kPriorityInformation = 6;

constexpr char kMessageField[] = "MESSAGE=";
constexpr char kPriorityField[] = "PRIORITY=";
constexpr char kIdentifierField[] = "SYSLOG_IDENTIFIER=";
constexpr char kOutcomeField[] = "KALVERO_OUTCOME=";
constexpr char kPrinterField[] = "KALVERO_PRINTER=";
constexpr char kSizeField[] = "KALVERO_SIZE=";
constexpr char kReasonField[] = "KALVERO_REASON=";

int PriorityOf(SystemLogLevel level) {
  switch (level) {
    case SystemLogLevel::Error:
      return kPriorityError;
    case SystemLogLevel::Warning:
      return kPriorityWarning;
    case SystemLogLevel::Information:
      return kPriorityInformation;
  }
  return kPriorityError;
}

class Journal final : public SystemLog {
 public:
  std::error_code Write(const SystemLogEvent& event) noexcept override {
    try {
      std::vector<std::string> fields = {
          kMessageField + event.text,
          kPriorityField + std::to_string(PriorityOf(event.level)),
          kIdentifierField + std::string(kSystemLogSource),
          kOutcomeField + event.outcome,
          kReasonField + event.text,
      };
      if (!event.printer.empty()) fields.push_back(kPrinterField + event.printer);
      if (event.size) fields.push_back(kSizeField + std::to_string(*event.size));
      // A field's value may hold any byte, a line end too: the library frames each one.
      std::vector<iovec> parts;
      parts.reserve(fields.size());
      for (std::string& field : fields) parts.push_back({field.data(), field.size()});
      const int result = sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
      if (result < 0) return {-result, std::generic_category()};
      return {};
    } catch (...) {
      return std::make_error_code(std::errc::not_enough_memory);
    }
  }
};

}  // namespace

std::shared_ptr<SystemLog> MakeSystemLog() {
  return std::make_shared<Journal>();
}

}  // namespace kalvero
