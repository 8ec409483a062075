// Sends a label file to a printer device file (a parallel or USB printer port) without a shell.
#pragma once

#include <filesystem>

#include "monitor/platform.h"

namespace kalvero {

// The first parallel port's printer device.
inline const std::filesystem::path kDefaultPrinterDevice = "/dev/lp0";

class DeviceDispatcher final : public Dispatcher {
 public:
  explicit DeviceDispatcher(std::filesystem::path device = kDefaultPrinterDevice)
      : device_(std::move(device)) {}

  // No portable way to see other programs' open handles: the size and time check of the label
  // job covers files still being written.
  bool IsBeingWritten(const std::filesystem::path&) override { return false; }
  // Copies every byte unchanged; Printed only when the device took all of them.
  DispatchResult Dispatch(const std::filesystem::path& file) override;

 private:
  std::filesystem::path device_;
};

}  // namespace kalvero
