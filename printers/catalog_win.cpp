#include "printers/catalog_win.h"

#include <windows.h>
#include <winspool.h>

#include <iterator>
#include <string_view>
#include <utility>
#include <variant>

#include "printers/spooler_handle_win.h"
#include "printers/spooler_state.h"
#include "printers/target.h"
#include "support/overloaded.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

constexpr std::wstring_view kParallelPrefix = L"LPT";
constexpr std::wstring_view kSerialPrefix = L"COM";
constexpr char kParallelDescription[] = "porta paralela ";
constexpr char kSerialDescription[] = "porta serial ";
constexpr char kSpoolerDescription[] = "impressora do Windows ";

// Where to look when nothing is found: the printer itself, and the driver that passes the
// label's bytes through unchanged.
constexpr const char* kAdviceLines[] = {
    "Confira se a impressora está ligada e conectada ao computador.",
    "Instale-a no Windows com o driver \"Generic / Text Only\" e escreva o nome dela no campo "
    "abaixo.",
};

// Room for one device's target list; a longer one still shows the device as present.
constexpr DWORD kTargetListSize = 1024;

// True when the system has a device of that MS-DOS name ("COM3"). Asked name by name: the whole
// list (QueryDosDevice without a name) leaves the ports out under Wine.
bool DevicePresent(const std::wstring& name) {
  std::wstring targets(kTargetListSize, L'\0');
  return QueryDosDeviceW(name.c_str(), targets.data(), kTargetListSize) != 0 ||
         GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

PrinterChoice PortChoice(const PrinterTarget& port, const char* description) {
  return {PortaText(port), description + TargetName(port)};
}

}  // namespace

std::vector<PrinterChoice> PortChoices() {
  std::vector<PrinterChoice> choices{PortChoice(ParallelPort{1}, kParallelDescription)};
  for (int n = 2; n <= kLastParallelPort; ++n) {
    if (DevicePresent(std::wstring(kParallelPrefix) + std::to_wstring(n))) {
      choices.push_back(PortChoice(ParallelPort{n}, kParallelDescription));
    }
  }
  for (int n = 1; n <= kLastSerialPort; ++n) {
    if (DevicePresent(std::wstring(kSerialPrefix) + std::to_wstring(n))) {
      choices.push_back(PortChoice(SerialPort{n, {}}, kSerialDescription));
    }
  }
  return choices;
}

// The printer's status bits (PRINTER_INFO_6): a local question to the spooler, unlike the full
// level 2 that may ask a network printer's server; 0 when it cannot be read.
DWORD PrinterStatus(const wchar_t* name) {
  HANDLE opened = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &opened, nullptr)) return 0;
  const PrinterHandle printer(opened);
  PRINTER_INFO_6 info{};
  DWORD needed = 0;
  if (!GetPrinterW(printer.get(), 6, reinterpret_cast<LPBYTE>(&info), sizeof(info), &needed)) {
    return 0;
  }
  return info.dwStatus;
}

std::vector<PrinterChoice> SpoolerPrinterChoices() {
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
  std::vector<PrinterChoice> choices;
  for (DWORD i = 0; i < count; ++i) {
    if (!buffer[i].pPrinterName) continue;
    std::string name = Narrow(buffer[i].pPrinterName);
    std::string description =
        kSpoolerDescription + QuotedPrinterName(name) +
        PrinterListState(PrinterStatus(buffer[i].pPrinterName), buffer[i].Attributes);
    choices.push_back({std::move(name), std::move(description)});
  }
  return choices;
}

std::vector<PrinterChoice> WindowsPrinterCatalog::Available() {
  std::vector<PrinterChoice> choices = PortChoices();
  std::vector<PrinterChoice> printers = SpoolerPrinterChoices();
  choices.insert(choices.end(), std::make_move_iterator(printers.begin()),
                 std::make_move_iterator(printers.end()));
  return choices;
}

std::vector<std::string> NoPrinterFoundAdvice() {
  return {std::begin(kAdviceLines), std::end(kAdviceLines)};
}

bool WindowsPrinterCatalog::Has(const std::string& porta) {
  const ParsedPorta parsed = ParsePorta(porta);
  if (!parsed.target) return false;
  return std::visit(
      Overloaded{
          // LPT1 as the list offers it: always (see PortChoices).
          [](const ParallelPort& port) {
            return port.number == 1 ||
                   DevicePresent(std::wstring(kParallelPrefix) + std::to_wstring(port.number));
          },
          [](const SerialPort& port) {
            return DevicePresent(std::wstring(kSerialPrefix) + std::to_wstring(port.number));
          },
          // Installed, or connected and its server answering: the spooler opens it.
          [](const SpoolerPrinter& printer) {
            const std::wstring name = Widen(printer.name);
            HANDLE opened = nullptr;
            if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &opened, nullptr)) return false;
            const PrinterHandle closed(opened);
            return true;
          },
          [](const NetworkPrinter&) { return true; },
          [](const auto&) { return false; },
      },
      *parsed.target);
}

}  // namespace kalvero
