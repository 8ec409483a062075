// Sends a label file to a printer device file (a parallel or USB printer port) without a shell.
#pragma once

#include <filesystem>

#include "printers/dispatcher.h"
#include "printers/target.h"

namespace kalvero {

// The first parallel port's printer device, as LPT1 is on Windows.
inline const std::filesystem::path kDefaultPrinterDevice{kDefaultLinuxPorta};

struct DeviceDispatcherOptions {
  std::filesystem::path device = kDefaultPrinterDevice;
};

class DeviceDispatcher final : public Dispatcher {
 public:
  explicit DeviceDispatcher(DeviceDispatcherOptions options = {}) : options_(std::move(options)) {}

  // Copies every byte unchanged with non-blocking writes, so a stop request is seen within a
  // short wait. Printed only when the device took every byte. A device that takes nothing is
  // given up at the deadline. A device that does not exist is never created.
  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override;
  std::string Subject() const override;

  // The device file the labels go to.
  const std::filesystem::path& Device() const { return options_.device; }

 private:
  DeviceDispatcherOptions options_;
};

}  // namespace kalvero
