// The printers this computer offers, for the user to choose the label printer from.
#pragma once

#include <string>
#include <vector>

namespace kalvero {

struct PrinterChoice {
  // The printer target as the settings store it ("/dev/usb/lp0", "cups:Argox").
  std::string target;
  // What the user reads in the list, in Brazilian Portuguese.
  std::string description;
  bool operator==(const PrinterChoice&) const = default;
};

class PrinterCatalog {
 public:
  virtual ~PrinterCatalog() = default;
  // The printers present now, looked up anew at every call: printers are plugged in and taken
  // away while the program runs. A source that cannot be asked adds nothing; never throws.
  virtual std::vector<PrinterChoice> Available() = 0;
  // Whether the printer "Porta" names (`porta`, this system's grammar) is on this computer now:
  // a device file or a port the system has, a print queue or a Windows printer installed. A
  // network printer counts as there: only a label sent shows whether it answers. A text that
  // names no printer is not. May block like Available; never throws.
  virtual bool Has(const std::string& porta) = 0;
};

// Where to look when this computer offers no port or printer at all, a line each, in Brazilian
// Portuguese: what to check on the printer and the system, and how to name the printer instead.
std::vector<std::string> NoPrinterFoundAdvice();

}  // namespace kalvero
