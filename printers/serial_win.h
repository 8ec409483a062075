// Sends a label to a serial port, opened directly (no shell): line settings set, bytes written in
// short timed pieces so a stop is answered and a printer that stops taking bytes is seen.
#pragma once

#include <chrono>

#include "printers/dispatcher.h"
#include "printers/target.h"
#include "support/stop_wait.h"

namespace kalvero {

struct SerialDispatcherOptions {
  // The longest one write may wait for the line: the stop and the deadline are looked at between
  // writes.
  std::chrono::milliseconds writeSlice = kStopSlice;
};

class SerialDispatcher final : public Dispatcher {
 public:
  explicit SerialDispatcher(SerialPort port, SerialDispatcherOptions options = {})
      : port_(port), options_(options) {}

  // Printed only when the port took every byte. A printer that holds the line (handshake, or a
  // full buffer) is waited for until the label is given up.
  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override;
  std::string Subject() const override;

 private:
  SerialPort port_;
  SerialDispatcherOptions options_;
};

}  // namespace kalvero
