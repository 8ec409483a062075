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
};

}  // namespace kalvero
