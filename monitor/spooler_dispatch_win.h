// Sends a label to a Windows printer by name: one spooler job with datatype RAW, so the bytes reach
// the printer unchanged whatever its driver ("Generic / Text Only" in practice), then follows that
// job in the queue until the printer has it.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "monitor/dispatch_deadline.h"
#include "monitor/job_slot.h"
#include "monitor/platform.h"
#include "monitor/spool_job_state.h"

namespace kalvero {

// How long, after a deadline, the job's thread is given to cancel the job and answer. The
// spooler answers a local question in milliseconds; a thread that is still inside a call that
// delivers to the port cannot answer at all, and the label is given up without it.
inline constexpr std::chrono::milliseconds kSpoolCancelAnswer{2000};

struct SpoolerDispatcherOptions {
  std::chrono::milliseconds timeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  // Shared by every spooler dispatcher of the program; a fresh one when none is given.
  std::shared_ptr<JobSlot> slot;
  // The first wait before the job is looked at again.
  std::chrono::milliseconds jobPoll = kSpoolJobPoll;
  std::chrono::milliseconds cancelAnswer = kSpoolCancelAnswer;
};

class SpoolerDispatcher final : public Dispatcher {
 public:
  SpoolerDispatcher(UiThread& ui, std::string printer, SpoolerDispatcherOptions options = {});

  bool IsBeingWritten(const std::filesystem::path& file) override;
  // The job runs on a thread of its own (the spooler may deliver during EndDocPrinter, as long as
  // the printer takes) while this thread waits with the window's events running. A printer that
  // is paused or set to work offline is refused before a job exists. Printed only once the
  // spooler has printed the job or let it leave the queue; a job held in the queue (printer off,
  // out of labels) keeps the label waiting, tells why through the notice sink, and is cancelled at
  // the deadline so it cannot print late. A job still running after it was given up keeps the
  // slot until it ends: meanwhile every label is deferred, to be sent at a later pass.
  DispatchResult Dispatch(const std::filesystem::path& file) override;
  void SetPrinterNoticeSink(PrinterNoticeSink sink) override { notice_ = std::move(sink); }

 private:
  UiThread& ui_;
  std::string printer_;
  SpoolerDispatcherOptions options_;
  PrinterNoticeSink notice_;
};

}  // namespace kalvero
