// Sends a label to a serial port, opened directly (no shell): line settings set, bytes written in
// short timed pieces so the window keeps running and a printer that stops taking bytes is seen.
#pragma once

#include <chrono>

#include "monitor/dispatch_deadline.h"
#include "monitor/platform.h"
#include "monitor/printer_target.h"

namespace kalvero {

// The longest one write may wait for the line: the window's events run between writes.
inline constexpr std::chrono::milliseconds kSerialWriteSlice{200};

struct SerialDispatcherOptions {
  std::chrono::milliseconds timeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  std::chrono::milliseconds writeSlice = kSerialWriteSlice;
};

class SerialDispatcher final : public Dispatcher {
 public:
  SerialDispatcher(UiThread& ui, SerialPort port, SerialDispatcherOptions options = {})
      : ui_(ui), port_(port), options_(options) {}

  bool IsBeingWritten(const std::filesystem::path& file) override;
  // Printed only when the port took every byte. A printer that holds the line (handshake, or a
  // full buffer) is waited for until the deadline, the window running meanwhile.
  DispatchResult Dispatch(const std::filesystem::path& file) override;

 private:
  UiThread& ui_;
  SerialPort port_;
  SerialDispatcherOptions options_;
};

}  // namespace kalvero
