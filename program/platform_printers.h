// The printers port over this system's own printer functions (monitor/printer_factory.h, whose
// definitions CMake picks by platform) and its printer list. Shared by every shell.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "monitor/printer_catalog.h"
#include "monitor/printer_factory.h"
#include "program/program_ports.h"

namespace kalvero {

class PlatformPrinters final : public Printers {
 public:
  // `ui` runs the window's events while the printer list is gathered; it and `catalog` outlive
  // this object.
  PlatformPrinters(UiThread& ui, PrinterCatalog& catalog, PrinterOptions options = {})
      : ui_(ui), catalog_(catalog), options_(std::move(options)) {}

  std::string DefaultTarget() override { return DefaultPrinterTarget(); }
  PortaMeaning Meaning(const std::string& porta) override { return DescribePorta(porta); }
  std::unique_ptr<Dispatcher> MakeDispatcher(const std::string& porta) override {
    return kalvero::MakeDispatcher(porta, options_);
  }
  // Asked on a worker thread while the window's events run: the list comes from the print system,
  // which may wait on a print server or a print service that does not answer at once.
  std::vector<PrinterChoice> Available() override;

 private:
  UiThread& ui_;
  PrinterCatalog& catalog_;
  PrinterOptions options_;
};

}  // namespace kalvero
