// "Porta" on Linux: a printer device file, a CUPS queue or a network printer (ParseLinuxPorta).
#include <string>
#include <string_view>
#include <variant>

#include "printers/cups_posix.h"
#include "printers/device_posix.h"
#include "printers/factory.h"
#include "printers/network.h"
#include "printers/target.h"
#include "support/overloaded.h"

namespace kalvero {

ParsedPorta ParseSystemPorta(std::string_view porta) {
  return ParseLinuxPorta(porta);
}

std::string DefaultPrinterTarget() {
  return std::string(kDefaultLinuxPorta);
}

std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view porta, PrinterOptions) {
  const ParsedPorta parsed = ParseSystemPorta(porta);
  if (!parsed.target) return std::make_unique<RefusingDispatcher>(parsed.error);
  return std::visit(
      Overloaded{
          [&](const DeviceFile& device) -> std::unique_ptr<Dispatcher> {
            return std::make_unique<DeviceDispatcher>(DeviceDispatcherOptions{device.path});
          },
          [&](const CupsQueue& queue) -> std::unique_ptr<Dispatcher> {
            CupsDispatcherOptions cups;
            cups.queue = queue.name;
            return std::make_unique<CupsDispatcher>(std::move(cups));
          },
          [&](const NetworkPrinter& printer) -> std::unique_ptr<Dispatcher> {
            return std::make_unique<NetworkDispatcher>(printer);
          },
          // The Windows forms: ParseLinuxPorta refuses them already.
          [&](const auto& windowsTarget) -> std::unique_ptr<Dispatcher> {
            return std::make_unique<RefusingDispatcher>(
                NotAPrinterHereReason(PortaText(windowsTarget)));
          },
      },
      *parsed.target);
}

}  // namespace kalvero
