#include <windows.h>

#include <variant>

#include "monitor/dispatch_win.h"
#include "monitor/printer_factory.h"
#include "monitor/printer_target.h"
#include "monitor/serial_dispatch_win.h"
#include "monitor/spooler_dispatch_win.h"
#include "monitor/tcp_sender.h"
#include "support/overloaded.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

std::shared_ptr<JobSlot> ProcessJobSlot() {
  static const std::shared_ptr<JobSlot> slot = std::make_shared<JobSlot>();
  return slot;
}

}  // namespace

std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view porta, UiThread& ui,
                                           PrinterOptions options) {
  const ParsedPorta parsed = ParsePorta(porta);
  if (!parsed.target) return std::make_unique<RefusingDispatcher>(parsed.error, IsOpenForWriting);
  if (!options.slot) options.slot = ProcessJobSlot();
  return std::visit(
      Overloaded{
          [&](const ParallelPort& port) -> std::unique_ptr<Dispatcher> {
            CommandDispatcherOptions command;
            command.program = Widen(options.commandProgram);
            command.copyTimeout = options.timeout;
            command.endGrace = options.endGrace;
            command.port = L"LPT" + std::to_wstring(port.number) + L":";
            return std::make_unique<CommandDispatcher>(ui, std::move(command));
          },
          [&](const SerialPort& port) -> std::unique_ptr<Dispatcher> {
            return std::make_unique<SerialDispatcher>(
                ui, port, SerialDispatcherOptions{options.timeout, options.endGrace});
          },
          [&](const NetworkPrinter& printer) -> std::unique_ptr<Dispatcher> {
            TcpSenderOptions tcp;
            tcp.timeout = options.timeout;
            tcp.endGrace = options.endGrace;
            return std::make_unique<NetworkDispatcher>(ui, printer, std::move(tcp),
                                                       IsOpenForWriting);
          },
          [&](const SpoolerPrinter& printer) -> std::unique_ptr<Dispatcher> {
            return std::make_unique<SpoolerDispatcher>(
                ui, printer.name,
                SpoolerDispatcherOptions{options.timeout, options.endGrace, options.slot});
          },
      },
      *parsed.target);
}

PortaMeaning DescribePorta(std::string_view porta) {
  const ParsedPorta parsed = ParsePorta(porta);
  if (!parsed.target) return {parsed.error, {}};
  return {{}, PrintTargetSentence(*parsed.target)};
}

std::string DefaultPrinterTarget() {
  return std::string(kDefaultPorta);
}

}  // namespace kalvero
