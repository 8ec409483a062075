// The printers port over this system's own printer functions (printers/factory.h, whose
// definitions CMake picks by platform) and its printer list. Shared by every shell.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "printers/catalog.h"
#include "printers/factory.h"
#include "program/program_ports.h"
#include "program/worker_thread.h"

namespace kalvero {

class PlatformPrinters final : public Printers {
 public:
  // `catalog` outlives this object.
  explicit PlatformPrinters(PrinterCatalog& catalog, PrinterOptions options = {})
      : catalog_(catalog), options_(std::move(options)) {}

  std::string DefaultTarget() override { return DefaultPrinterTarget(); }
  PortaMeaning Meaning(const std::string& porta) override { return DescribePorta(porta); }
  std::unique_ptr<Dispatcher> MakeDispatcher(const std::string& porta) override {
    return kalvero::MakeDispatcher(porta, options_);
  }
  std::optional<std::filesystem::path> FileOf(const std::string& porta) override {
    return PortaFile(porta);
  }
  // The print system's list, asked on the caller's thread, which is never the window's: it may
  // wait on a print server or a print service that does not answer at once.
  std::vector<PrinterChoice> Available() override { return catalog_.Available(); }
  bool Present(const std::string& porta) override { return catalog_.Has(porta); }

 private:
  PrinterCatalog& catalog_;
  PrinterOptions options_;
};

}  // namespace kalvero
