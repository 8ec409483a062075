// The printers this computer offers, for the user to choose from: its serial and parallel ports
// and its Windows printers. Read afresh on every call: printers come and go.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kalvero {

class PrinterCatalog {
 public:
  virtual ~PrinterCatalog() = default;
  // The ports present, as "Porta" names them ("LPT1:", "COM1:"): the default LPT1 always, then
  // the parallel ports and the serial ports the system has, each kind in number order.
  virtual std::vector<std::string> Ports() = 0;
  // The printers' names as "Porta" takes them ("Argox", "\\balcao\Argox"), in the system's order.
  virtual std::vector<std::string> Printers() = 0;
};

// The running system's catalog.
std::unique_ptr<PrinterCatalog> MakeSystemPrinterCatalog();

}  // namespace kalvero
