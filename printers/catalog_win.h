// The printers of a Windows computer: its parallel and serial ports and its Windows printers.
#pragma once

#include <string>
#include <vector>

#include "printers/catalog.h"

namespace kalvero {

// The ports present, as "Porta" names them: LPT1 always (the default; a printer shared with
// `net use LPT1:` may be mapped only later), then the other parallel ports and the serial ports
// the system has, each kind in number order.
std::vector<PrinterChoice> PortChoices();

// The Windows printers, local and connected, in the system's order; "Porta" names them by name.
std::vector<PrinterChoice> SpoolerPrinterChoices();

class WindowsPrinterCatalog final : public PrinterCatalog {
 public:
  // The ports, then the printers. Quick: nothing here waits for a printer.
  std::vector<PrinterChoice> Available() override;
  // A port: one the system has, and LPT1 always, as the list offers it (a printer shared with
  // `net use LPT1:` may be mapped only later). A
  // Windows printer: one the spooler opens, which may ask a connected printer's server.
  bool Has(const std::string& porta) override;
};

}  // namespace kalvero
