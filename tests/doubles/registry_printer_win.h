// Printers of the test prefix without a driver or CUPS: a Windows printer defined in the prefix's
// registry, as Wine's spooler reads it, whose port is a shell command that takes the job's bytes
// on its input during EndDocPrinter ("|cat > /unix/path").
#pragma once

#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/utf16_win.h"

namespace kalvero::testing {

inline constexpr wchar_t kPrintersKey[] = L"System\\CurrentControlSet\\Control\\Print\\Printers\\";

// The Unix path of a file in the prefix, through Wine's own export; nothing outside Wine.
inline std::optional<std::string> UnixPath(const std::filesystem::path& file) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  // Through void*: the export's real type is not the generic FARPROC.
  const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return std::nullopt;
  char* path = toUnix(file.c_str());
  if (!path) return std::nullopt;
  std::string result(path);
  HeapFree(GetProcessHeap(), 0, path);
  return result;
}

// A printer in the prefix's registry, as Wine's spooler reads it: no driver, RAW jobs, the port a
// shell command that takes the job's bytes on its input during EndDocPrinter.
class RegistryPrinter {
 public:
  // `attributes` are added to the local printer's: PRINTER_ATTRIBUTE_WORK_OFFLINE is the one
  // state Wine's spooler reads back (it keeps no printer status and cannot pause a printer).
  RegistryPrinter(const std::string& name, const std::string& portCommand, DWORD attributes = 0)
      : key_(kPrintersKey + Widen(name)) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    const auto text = [&](const wchar_t* value, const std::wstring& data) {
      RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    };
    text(L"Name", Widen(name));
    text(L"Port", Widen(portCommand));
    text(L"Printer Driver", L"Generic / Text Only");
    text(L"Print Processor", L"WinPrint");
    text(L"Datatype", L"RAW");
    const DWORD all = PRINTER_ATTRIBUTE_LOCAL | attributes;
    RegSetValueExW(key, L"Attributes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&all),
                   sizeof(all));
    RegCloseKey(key);
    ok_ = true;
  }
  ~RegistryPrinter() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str()); }
  RegistryPrinter(const RegistryPrinter&) = delete;
  RegistryPrinter& operator=(const RegistryPrinter&) = delete;
  bool ok() const { return ok_; }

 private:
  std::wstring key_;
  bool ok_ = false;
};

}  // namespace kalvero::testing
