// Processes of this computer through the Win32 process functions.
#include <windows.h>

#include "monitor/claim.h"
#include "support/handle_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

std::uint64_t FileTimeValue(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The creation time of a process, in 100-nanosecond units since 1601; nullopt when it cannot be
// read.
std::optional<std::uint64_t> CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return FileTimeValue(created);
}

class WinProcessTable final : public ProcessTable {
 public:
  ClaimOwner Self() override {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    std::string computer;
    if (GetComputerNameW(name, &size)) computer = Narrow(std::wstring_view(name, size));
    return {ClaimComputerName(computer), GetCurrentProcessId(),
            CreationTime(GetCurrentProcess()).value_or(0)};
  }

  bool IsRunning(std::uint64_t pid, std::uint64_t start) override {
    if (pid > MAXDWORD) return false;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process) {
      // No such process; any other refusal (another user's process) cannot be told apart from a
      // live owner.
      return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.get(), &exitCode) && exitCode != STILL_ACTIVE) return false;
    const std::optional<std::uint64_t> created = CreationTime(process.get());
    return !created || *created == start;
  }
};

}  // namespace

ProcessTable& SystemProcessTable() {
  static WinProcessTable table;
  return table;
}

}  // namespace kalvero
