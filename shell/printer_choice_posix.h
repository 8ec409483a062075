// From the setting "Porta" to the dispatcher that reaches the label printer on Linux: a device
// file (the default /dev/lp0, a USB printer at /dev/usb/lp0) or a CUPS queue ("cups:QUEUE").
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "monitor/dispatch_wait.h"
#include "monitor/platform.h"

namespace kalvero {

// The key of the printer target in the settings file's section.
inline constexpr std::string_view kChavePortaLinux = "Porta";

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
using LinuxPrinterTarget = std::variant<DevicePrinter, CupsPrinter, UnusablePrinter>;

// What "Porta" names, blanks around it ignored: empty -> the first parallel port (/dev/lp0), as
// LPT1 is on Windows; an absolute path -> that device; "cups:QUEUE" -> that queue; anything else
// (a network address, a Windows port name, a relative path) -> unusable, with the reason.
LinuxPrinterTarget ParseLinuxPrinterTarget(std::string_view porta);

// The dispatcher for `porta`, sharing the deadlines. The one place a new kind of printer is added.
std::unique_ptr<Dispatcher> MakeLinuxDispatcher(std::string_view porta, UiThread& ui,
                                                const DispatchDeadlines& deadlines = {});

// "Porta" from the settings file `ini` as the user wrote it; empty when missing or unreadable.
std::string ReadPortaSetting(const std::filesystem::path& ini);

}  // namespace kalvero
