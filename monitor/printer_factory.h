// From the setting "Porta" to the dispatcher that reaches that printer.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "monitor/dispatch_deadline.h"
#include "monitor/job_slot.h"
#include "monitor/platform.h"

namespace kalvero {

struct PrinterOptions {
  // Every kind of printer gets the same deadlines.
  std::chrono::milliseconds timeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  // The command interpreter of the parallel ports' copy.
  std::string commandProgram = "cmd.exe";
  // Held by a job still running after it was given up; shared by the dispatchers the program
  // makes over its life (the process's own when none is given).
  std::shared_ptr<JobSlot> slot;
};

// The dispatcher for `porta` (missing or empty: the system's default target, DefaultPrinterTarget).
// A text that names no printer gives a dispatcher that refuses every label with the text's fault.
// Each system has its own forms: Windows reads ParsePorta's (LPTn:, COMn:, host:port, a Windows
// printer's name); Linux a device file ("/dev/usb/lp0"), a CUPS queue ("cups:QUEUE") or host:port.
std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view porta, UiThread& ui,
                                           PrinterOptions options = {});

// What a "Porta" text means on this system, as the window says it.
struct PortaMeaning {
  // Why the text names no printer here, a short Brazilian Portuguese reason; empty when it names
  // one. MakeDispatcher's dispatcher refuses every label with exactly this reason.
  std::string error;
  // Where the labels go, one sentence; empty when the text names no printer.
  std::string sentence;
};
PortaMeaning DescribePorta(std::string_view porta);

// The target of a missing or empty "Porta" on this system, as "Porta" would name it: "LPT1:" on
// Windows, "/dev/lp0" on Linux.
std::string DefaultPrinterTarget();

// Refuses every label with one reason: a "Porta" that names no printer.
class RefusingDispatcher final : public Dispatcher {
 public:
  // A label still being written waits, as with any printer: filed now, it would be filed cut
  // short. The system's check is given by the caller (none: never).
  using WriterCheck = std::function<bool(const std::filesystem::path&)>;

  explicit RefusingDispatcher(std::string reason, WriterCheck isBeingWritten = {})
      : reason_(std::move(reason)), isBeingWritten_(std::move(isBeingWritten)) {}
  bool IsBeingWritten(const std::filesystem::path& file) override {
    return isBeingWritten_ && isBeingWritten_(file);
  }
  DispatchResult Dispatch(const std::filesystem::path&) override {
    return {DispatchOutcome::Refused, reason_};
  }

 private:
  std::string reason_;
  WriterCheck isBeingWritten_;
};

}  // namespace kalvero
