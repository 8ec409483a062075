// Sends a label file to a printer device file (a parallel or USB printer port) without a shell.
#pragma once

#include <filesystem>

#include "monitor/dispatch_wait.h"
#include "monitor/platform.h"

namespace kalvero {

// The first parallel port's printer device, as LPT1 is on Windows.
inline const std::filesystem::path kDefaultPrinterDevice = "/dev/lp0";

struct DeviceDispatcherOptions {
  std::filesystem::path device = kDefaultPrinterDevice;
  DispatchDeadlines deadlines = {};
};

class DeviceDispatcher final : public Dispatcher {
 public:
  explicit DeviceDispatcher(UiThread& ui, DeviceDispatcherOptions options = {})
      : ui_(ui), options_(std::move(options)) {}

  // No portable way to see other programs' open handles: the size and time check of the label
  // job covers files still being written.
  bool IsBeingWritten(const std::filesystem::path&) override { return false; }
  // Copies every byte unchanged on a worker thread (non-blocking writes, so a stop request is
  // seen at once) while the window events keep running. Printed only when the device took every
  // byte. A device that takes nothing is given up at the copy timeout, or at the end grace after
  // the program was asked to end. A device that does not exist is never created.
  DispatchResult Dispatch(const std::filesystem::path& file) override;

  // The device file the labels go to.
  const std::filesystem::path& Device() const { return options_.device; }

 private:
  UiThread& ui_;
  DeviceDispatcherOptions options_;
};

}  // namespace kalvero
