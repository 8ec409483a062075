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

// The dispatcher for `porta` (missing or empty: LPT1, exactly as before the setting existed). A
// text that names no printer gives a dispatcher that refuses every label with the text's fault.
std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view porta, UiThread& ui,
                                           PrinterOptions options = {});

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
