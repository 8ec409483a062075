// From the setting "Porta" to the dispatcher that reaches the label printer on Linux: a device
// file (the default /dev/lp0, a USB printer at /dev/usb/lp0), a CUPS queue ("cups:QUEUE") or a
// network printer taking raw bytes ("host:port", read as on Windows).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "monitor/dispatch_wait.h"
#include "monitor/platform.h"
#include "monitor/printer_target.h"

namespace kalvero {

// A printer device file: every byte is written to it unchanged.
struct DevicePrinter {
  std::filesystem::path device;
  bool operator==(const DevicePrinter&) const = default;
};
// A CUPS queue: one raw job per label.
struct CupsPrinter {
  std::string queue;
  bool operator==(const CupsPrinter&) const = default;
};
// A text that names no printer this version can reach: every label is refused with `reason`,
// so it lands in "Erro" with the cause instead of being sent somewhere else.
struct UnusablePrinter {
  std::string reason;
  bool operator==(const UnusablePrinter&) const = default;
};
using LinuxPrinterTarget =
    std::variant<DevicePrinter, CupsPrinter, NetworkPrinter, UnusablePrinter>;

// What "Porta" names, blanks around it ignored: empty -> the first parallel port (/dev/lp0), as
// LPT1 is on Windows; an absolute path -> that device; "cups:QUEUE" -> that queue; "host:port" or
// "[IPv6]:port" -> that network printer; anything else (a Windows port or printer name, a relative
// path, a malformed address) -> unusable, with the reason.
LinuxPrinterTarget ParseLinuxPrinterTarget(std::string_view porta);

// The window's sentence that says where labels go, or why they cannot go anywhere.
std::string LinuxPrintTargetSentence(const LinuxPrinterTarget& target);

// The dispatcher for `porta`, sharing the deadlines. The one place a new kind of printer is added.
std::unique_ptr<Dispatcher> MakeLinuxDispatcher(std::string_view porta, UiThread& ui,
                                                const DispatchDeadlines& deadlines = {});

}  // namespace kalvero
