// The printers port over this system's own printer functions (monitor/printer_factory.h, whose
// definitions CMake picks by platform) and its printer list. Shared by every shell.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "monitor/printer_catalog.h"
#include "monitor/printer_factory.h"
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
    return kalvero::MakeDispatcher(porta, passThread_, options_);
  }
  // The print system's list, asked on the caller's thread, which is never the window's: it may
  // wait on a print server or a print service that does not answer at once.
  std::vector<PrinterChoice> Available() override { return catalog_.Available(); }
  void SetEndRequest(std::stop_token end) override { passThread_.end = std::move(end); }

 private:
  // The thread the dispatchers wait on, the pass's worker: it has no window events to run, only
  // the messages that wake it, and the program's request to end cuts their deadline to the end
  // grace.
  class PassThread final : public UiThread {
   public:
    void ProcessMessages() override { RunThreadMessages(); }
    bool Terminated() const override { return end.stop_requested(); }
    void Sleep(std::chrono::milliseconds duration) override { WaitUnlessStopped(duration, end); }
    // Nothing of the dispatchers is shown through here.
    void Post(std::function<void()> task) override { (void)task; }
    std::stop_token end;
  };

  PrinterCatalog& catalog_;
  PrinterOptions options_;
  PassThread passThread_;
};

}  // namespace kalvero
