// The Application event log, under the program's own source. The installer registers the source
// with the program's message table (resources/eventos.mc) where it runs elevated; a per-user
// installation may not write that registration, and the entries are written all the same: the
// log takes an unregistered source, and the viewers then show the texts below their "description
// not found" line.
#include <windows.h>

#include <array>
#include <string>

#include "history/system_log.h"
#include "support/handle_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

// What the size's insertion string says for an entry about no label, as the record does.
constexpr wchar_t kNoSize[] = L"-";

WORD EventTypeOf(SystemLogLevel level) {
  switch (level) {
    case SystemLogLevel::Error:
      return EVENTLOG_ERROR_TYPE;
    case SystemLogLevel::Warning:
      return EVENTLOG_WARNING_TYPE;
    case SystemLogLevel::Information:
      return EVENTLOG_INFORMATION_TYPE;
  }
  return EVENTLOG_ERROR_TYPE;
}

std::error_code LastError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

class EventLog final : public SystemLog {
 public:
  std::error_code Write(const SystemLogEvent& event) noexcept override {
    try {
      // Opened at the first entry, on the writer's thread: it is a call to the event log's
      // service. One that failed is tried again with the next entry.
      if (!source_) source_.reset(RegisterEventSourceW(nullptr, Widen(kSystemLogSource).c_str()));
      if (!source_) return LastError();
      // In the order of the message table's insertion strings %1 to %4.
      const std::array<std::wstring, 4> strings = {
          Widen(event.text),
          Widen(event.outcome),
          Widen(event.printer),
          event.size ? std::to_wstring(*event.size) : std::wstring(kNoSize),
      };
      std::array<LPCWSTR, strings.size()> pointers{};
      for (std::size_t i = 0; i < strings.size(); ++i) pointers[i] = strings[i].c_str();
      if (!ReportEventW(source_.get(), EventTypeOf(event.level), 0, event.id, nullptr,
                        static_cast<WORD>(pointers.size()), 0, pointers.data(), nullptr)) {
        return LastError();
      }
      return {};
    } catch (...) {
      return std::make_error_code(std::errc::not_enough_memory);
    }
  }

 private:
  EventSourceHandle source_;
};

}  // namespace

std::shared_ptr<SystemLog> MakeSystemLog() {
  return std::make_shared<EventLog>();
}

}  // namespace kalvero
