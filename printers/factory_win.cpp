// "Porta" on Windows: a parallel or serial port, a network printer or a Windows printer by name
// (ParsePorta).
#include <windows.h>

#include <variant>

#include "printers/factory.h"
#include "printers/network.h"
#include "printers/parallel_win.h"
#include "printers/serial_win.h"
#include "printers/spooler_win.h"
#include "printers/target.h"
#include "support/overloaded.h"
#include "support/utf16_win.h"

namespace kalvero {

ParsedPorta ParseSystemPorta(std::string_view porta) {
  return ParsePorta(porta);
}

std::string DefaultPrinterTarget() {
  return std::string(kDefaultPorta);
}

std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view porta, PrinterOptions options) {
  const ParsedPorta parsed = ParseSystemPorta(porta);
  if (!parsed.target) return std::make_unique<RefusingDispatcher>(parsed.error);
  return std::visit(Overloaded{
                        [&](const ParallelPort& port) -> std::unique_ptr<Dispatcher> {
                          CommandDispatcherOptions command;
                          command.program = Widen(options.commandProgram);
                          command.port = port;
                          return std::make_unique<CommandDispatcher>(std::move(command));
                        },
                        [&](const SerialPort& port) -> std::unique_ptr<Dispatcher> {
                          return std::make_unique<SerialDispatcher>(port);
                        },
                        [&](const NetworkPrinter& printer) -> std::unique_ptr<Dispatcher> {
                          return std::make_unique<NetworkDispatcher>(printer);
                        },
                        [&](const SpoolerPrinter& printer) -> std::unique_ptr<Dispatcher> {
                          return std::make_unique<SpoolerDispatcher>(printer.name);
                        },
                        // The Linux forms: ParsePorta reads a path or "cups:…" as a printer's
                        // name and never gives these.
                        [&](const auto& linuxTarget) -> std::unique_ptr<Dispatcher> {
                          return std::make_unique<SpoolerDispatcher>(PortaText(linuxTarget));
                        },
                    },
                    *parsed.target);
}

}  // namespace kalvero
