#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "monitor/printer_catalog.h"
#include "monitor/utf16_win.h"

namespace kalvero {

namespace {

// The device list can only be sized by trying: it starts here and doubles until it fits.
constexpr DWORD kFirstDeviceListSize = 16 * 1024;
constexpr DWORD kLastDeviceListSize = 4 * 1024 * 1024;

constexpr std::wstring_view kParallelPrefix = L"LPT";
constexpr std::wstring_view kSerialPrefix = L"COM";

// Every MS-DOS device name the system knows ("COM1", "LPT1", "C:", "NUL", ...).
std::vector<std::wstring> DeviceNames() {
  for (DWORD size = kFirstDeviceListSize; size <= kLastDeviceListSize; size *= 2) {
    std::wstring list(size, L'\0');
    const DWORD used = QueryDosDeviceW(nullptr, list.data(), size);
    if (used == 0) {
      if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) continue;
      return {};
    }
    std::vector<std::wstring> names;
    for (std::size_t at = 0; at < used && list[at] != L'\0';) {
      const std::size_t end = list.find(L'\0', at);
      names.emplace_back(list, at, end - at);
      at = end + 1;
    }
    return names;
  }
  return {};
}

// The port's number when `name` is the prefix and a number (any case), else 0.
int PortNumber(std::wstring_view name, std::wstring_view prefix) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 3) return 0;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::towupper(name[i]) != prefix[i]) return 0;
  }
  int number = 0;
  for (wchar_t c : name.substr(prefix.size())) {
    if (c < L'0' || c > L'9') return 0;
    number = number * 10 + (c - L'0');
  }
  return number;
}

class SystemPrinterCatalog final : public PrinterCatalog {
 public:
  std::vector<std::string> Ports() override {
    std::vector<int> parallel;
    std::vector<int> serial;
    for (const std::wstring& name : DeviceNames()) {
      if (const int n = PortNumber(name, kParallelPrefix); n > 0) parallel.push_back(n);
      if (const int n = PortNumber(name, kSerialPrefix); n > 0) serial.push_back(n);
    }
    std::vector<std::string> ports;
    for (auto [numbers, prefix] : {std::pair{&parallel, "LPT"}, std::pair{&serial, "COM"}}) {
      std::sort(numbers->begin(), numbers->end());
      numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
      for (int n : *numbers) ports.push_back(prefix + std::to_string(n) + ":");
    }
    return ports;
  }

  std::vector<std::string> Printers() override {
    constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(kFlags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) return {};
    // PRINTER_INFO_4W holds pointers: the buffer must be aligned for them.
    std::vector<PRINTER_INFO_4W> buffer(needed / sizeof(PRINTER_INFO_4W) + 1);
    if (!EnumPrintersW(kFlags, nullptr, 4, reinterpret_cast<LPBYTE>(buffer.data()),
                       static_cast<DWORD>(buffer.size() * sizeof(PRINTER_INFO_4W)), &needed,
                       &count)) {
      return {};
    }
    std::vector<std::string> printers;
    for (DWORD i = 0; i < count; ++i) {
      if (buffer[i].pPrinterName) printers.push_back(Narrow(buffer[i].pPrinterName));
    }
    return printers;
  }
};

}  // namespace

std::unique_ptr<PrinterCatalog> MakeSystemPrinterCatalog() {
  return std::make_unique<SystemPrinterCatalog>();
}

}  // namespace kalvero
