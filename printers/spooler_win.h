// Sends a label to a Windows printer by name: one spooler job with datatype RAW, so the bytes reach
// the printer unchanged whatever its driver ("Generic / Text Only" in practice), then follows that
// job in the queue until the printer has it.
#pragma once

#include <chrono>
#include <string>

#include "printers/dispatcher.h"
#include "printers/spooler_state.h"

namespace kalvero {

struct SpoolerDispatcherOptions {
  // The first wait before the job is looked at again.
  std::chrono::milliseconds jobPoll = kSpoolJobPoll;
};

class SpoolerDispatcher final : public Dispatcher {
 public:
  explicit SpoolerDispatcher(std::string printer, SpoolerDispatcherOptions options = {})
      : printer_(std::move(printer)), options_(options) {}

  // A printer that is paused or set to work offline is refused before a job exists. Printed only
  // once the spooler has printed the job or let it leave the queue; a job held in the queue
  // (printer off, out of labels) keeps the label waiting, tells why through the notice sink, and
  // is cancelled when the label is given up, so it cannot print late. The spooler may deliver to
  // the port inside EndDocPrinter, as long as the printer takes: a stop cannot reach that call,
  // and the runner gives the label up without its answer.
  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override;
  void SetPrinterNoticeSink(PrinterNoticeSink sink) override { notice_ = std::move(sink); }
  std::string Subject() const override;

 private:
  std::string printer_;
  SpoolerDispatcherOptions options_;
  PrinterNoticeSink notice_;
};

}  // namespace kalvero
