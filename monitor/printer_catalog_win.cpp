#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string_view>

#include "monitor/printer_catalog.h"
#include "monitor/printer_target.h"
#include "monitor/utf16_win.h"

namespace kalvero {

namespace {

constexpr std::wstring_view kParallelPrefix = L"LPT";
constexpr std::wstring_view kSerialPrefix = L"COM";

// Room for one device's target list; a longer one still shows the device as present.
constexpr DWORD kTargetListSize = 1024;

// True when the system has a device of that MS-DOS name ("COM3"). Asked name by name: the whole
// list (QueryDosDevice without a name) leaves the ports out under Wine.
bool DevicePresent(const std::wstring& name) {
  std::wstring targets(kTargetListSize, L'\0');
  return QueryDosDeviceW(name.c_str(), targets.data(), kTargetListSize) != 0 ||
         GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

class SystemPrinterCatalog final : public PrinterCatalog {
 public:
  std::vector<std::string> Ports() override {
    // The default is always offered: a printer shared with `net use LPT1:` may be mapped only
    // later, and a port mapped to a file (as Wine does) is no device the system lists.
    std::vector<std::string> ports{std::string(kDefaultPorta)};
    for (const auto& [prefix, last] : {std::pair{kParallelPrefix, kLastParallelPort},
                                       std::pair{kSerialPrefix, kLastSerialPort}}) {
      for (int n = 1; n <= last; ++n) {
        const std::wstring name = std::wstring(prefix) + std::to_wstring(n);
        const std::string porta = Narrow(name) + ":";
        if (porta != kDefaultPorta && DevicePresent(name)) ports.push_back(porta);
      }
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
