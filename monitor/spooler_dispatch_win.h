// Sends a label to a Windows printer by name: one spooler job with datatype RAW, so the bytes reach
// the printer unchanged whatever its driver ("Generic / Text Only" in practice).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "monitor/dispatch_deadline.h"
#include "monitor/job_slot.h"
#include "monitor/platform.h"

namespace kalvero {

struct SpoolerDispatcherOptions {
  std::chrono::milliseconds timeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  // Shared by every spooler dispatcher of the program; a fresh one when none is given.
  std::shared_ptr<JobSlot> slot;
};

class SpoolerDispatcher final : public Dispatcher {
 public:
  SpoolerDispatcher(UiThread& ui, std::string printer, SpoolerDispatcherOptions options = {});

  bool IsBeingWritten(const std::filesystem::path& file) override;
  // The job runs on a thread of its own (the spooler may deliver during EndDocPrinter, as long as
  // the printer takes) while this thread waits with the window's events running. Printed only
  // when EndDocPrinter succeeded. A job given up at the deadline keeps the slot until it ends:
  // meanwhile every label is refused.
  DispatchResult Dispatch(const std::filesystem::path& file) override;

 private:
  UiThread& ui_;
  std::string printer_;
  SpoolerDispatcherOptions options_;
};

}  // namespace kalvero
