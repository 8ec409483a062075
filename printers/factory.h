// From the setting "Porta" to the dispatcher that reaches that printer.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printers/dispatcher.h"
#include "printers/target.h"

namespace kalvero {

// The deadlines are the label job's (DispatchRunner), the same for every kind of printer.
struct PrinterOptions {
  // The command interpreter of the parallel ports' copy.
  std::string commandProgram = "cmd.exe";
};

// "Porta" read with this system's grammar: ParsePorta on Windows (LPTn:, COMn:, host:port, a
// Windows printer's name), ParseLinuxPorta on Linux (a device file such as "/dev/usb/lp0", a CUPS
// queue "cups:QUEUE", host:port).
ParsedPorta ParseSystemPorta(std::string_view porta);

// The dispatcher for `porta` (missing or empty: the system's default target, DefaultPrinterTarget).
// A text that names no printer gives a dispatcher that refuses every label with the text's fault.
std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view porta, PrinterOptions options = {});

// What a "Porta" text means on this system, as the window says it.
struct PortaMeaning {
  // Why the text names no printer here, a short Brazilian Portuguese reason; empty when it names
  // one. MakeDispatcher's dispatcher refuses every label with exactly this reason.
  std::string error;
  // Where the labels go, one sentence; empty when the text names no printer.
  std::string sentence;
};
PortaMeaning DescribePorta(std::string_view porta);

// The file the labels are written into for `porta`: a device file on Linux ("/dev/usb/lp0");
// nothing for a port, a queue, a network printer, a Windows printer or a text that names none.
std::optional<std::filesystem::path> PortaFile(std::string_view porta);

// The target of a missing or empty "Porta" on this system, as "Porta" would name it: "LPT1:" on
// Windows, "/dev/lp0" on Linux.
std::string DefaultPrinterTarget();

// Refuses every label with one reason: a "Porta" that names no printer.
class RefusingDispatcher final : public Dispatcher {
 public:
  explicit RefusingDispatcher(std::string reason) : reason_(std::move(reason)) {}
  DispatchResult Dispatch(const std::filesystem::path&, std::stop_token, const Deadline&) override {
    return {DispatchOutcome::Refused, reason_};
  }

 private:
  std::string reason_;
};

}  // namespace kalvero
