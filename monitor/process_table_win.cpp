// Processes of this computer through the Win32 process functions.
#include <windows.h>

#include "monitor/claim.h"
#include "support/handle_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

// Where Windows keeps the installation's own identity, made anew by the setup of every copy of
// Windows (and by Wine for every prefix). Read from the 64-bit view even by the 32-bit build.
constexpr wchar_t kMachineGuidKey[] = L"SOFTWARE\\Microsoft\\Cryptography";
constexpr wchar_t kMachineGuidValue[] = L"MachineGuid";
// A GUID in its text form with braces, and room to spare.
constexpr DWORD kMachineGuidChars = 64;

std::string MachineId() {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineGuidKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &opened) != ERROR_SUCCESS) {
    return {};
  }
  const RegistryKey key(opened);
  wchar_t guid[kMachineGuidChars] = {};
  DWORD bytes = sizeof(guid);
  if (RegGetValueW(key.get(), nullptr, kMachineGuidValue, RRF_RT_REG_SZ, nullptr, guid, &bytes) !=
      ERROR_SUCCESS) {
    return {};
  }
  return ClaimMachineId(Narrow(std::wstring_view(guid)));
}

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
            CreationTime(GetCurrentProcess()).value_or(0), MachineId()};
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
