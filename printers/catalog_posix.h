// The printers of a Linux computer: printer device files and CUPS queues.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "printers/catalog.h"

namespace kalvero {

// Where the kernel puts the printer device files: usb/lp* (USB printers) and lp* (parallel ports).
inline const std::filesystem::path kDeviceFolder = "/dev";

// How long asking the print service for its queues may take: the list is wanted while the user
// looks at the page, and a service that does not answer this fast adds no queues.
inline constexpr std::chrono::milliseconds kQueueListTimeout{std::chrono::seconds(3)};

struct PosixPrinterCatalogOptions {
  std::filesystem::path deviceFolder = kDeviceFolder;
  // The print service, as CUPS_SERVER takes it; empty means the user's own.
  std::string cupsServer;
  std::chrono::milliseconds queueListTimeout = kQueueListTimeout;
};

// The printer device files present under `deviceFolder`: USB printers first, then parallel ports,
// each in number order. Only character devices count.
std::vector<PrinterChoice> PrinterDevices(const std::filesystem::path& deviceFolder);

// The print service's queues (cupsGetDests), the default one first, as "cups:QUEUE" targets.
// Blocks up to `timeout` when the service does not answer.
std::vector<PrinterChoice> CupsQueues(const std::string& server, std::chrono::milliseconds timeout);

class PosixPrinterCatalog final : public PrinterCatalog {
 public:
  explicit PosixPrinterCatalog(PosixPrinterCatalogOptions options = {})
      : options_(std::move(options)) {}
  // The device files, then the queues. May block up to the queue list timeout: the caller asks
  // from a worker thread when the window must stay responsive meanwhile.
  std::vector<PrinterChoice> Available() override;
  // A device file: anything at its path. A queue: one the print service lists, asked as
  // Available asks (up to the queue list timeout).
  bool Has(const std::string& porta) override;

 private:
  PosixPrinterCatalogOptions options_;
};

}  // namespace kalvero
