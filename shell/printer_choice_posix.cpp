/*
 * Parses the setting into a variant with one alternative per kind of printer; the window's
 * sentence and the dispatcher are then both chosen by testing that variant. Device paths and queue
 * names are not looked up during parsing, so a well-formed name of an absent printer is accepted
 * here. Text that fits no form becomes a value carrying its reason, which the sentence shows and
 * the refusing dispatcher receives.
 */
#include "shell/printer_choice_posix.h"

#include <utility>

#include "monitor/dispatch_cups_posix.h"
#include "monitor/dispatch_posix.h"
#include "monitor/printer_factory.h"
#include "monitor/tcp_sender.h"

namespace kalvero {

namespace {

constexpr std::string_view kBrancos = " \t";
constexpr std::string_view kFraseInicio = "A impressão será feita ";
constexpr std::string_view kFraseArgox = " em uma impressora Argox OS 214 Plus ou compatível.";
constexpr std::string_view kFraseSemImpressora = "A impressão não será feita: ";

std::string_view SemBrancos(std::string_view text) {
  const auto first = text.find_first_not_of(kBrancos);
  // Blank-only text must leave here, since npos as the start would make substr throw.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBrancos);
  // Both positions are inclusive, hence the 1: " /dev/lp0 " has first 1 and last 8, which keeps 8
  // characters.
  return text.substr(first, last - first + 1);
}

}  // namespace

LinuxPrinterTarget ParseLinuxPrinterTarget(std::string_view porta) {
  const std::string_view text = SemBrancos(porta);
  if (text.empty()) return DevicePrinter{kDefaultPrinterDevice};
  if (text.front() == '/') return DevicePrinter{std::filesystem::path(std::string(text))};
  // The prefix must match in case: " cups:ARGOX " gives the queue "ARGOX", while "CUPS:ARGOX" goes
  // on to ParsePorta.
  if (text.starts_with(kCupsTargetPrefix)) {
    const std::string_view queue = text.substr(kCupsTargetPrefix.size());
    if (queue.empty())
      return UnusablePrinter{"a porta \"" + std::string(text) + "\" não diz a fila"};
    return CupsPrinter{std::string(queue)};
  }
  // The address forms are read as the Windows program reads them; its port and printer names
  // mean nothing here.
  const ParsedPorta parsed = ParsePorta(text);
  // A target that parsed but is not a network printer drops through to the general refusal below;
  // ParsePorta's own reason is kept only when it gave no target and a message.
  if (parsed.target) {
    if (const auto* network = std::get_if<NetworkPrinter>(&*parsed.target)) return *network;
  } else if (!parsed.error.empty()) {
    return UnusablePrinter{parsed.error};
  }
  return UnusablePrinter{"a porta \"" + std::string(text) +
                         "\" não é um dispositivo (/dev/...), uma fila do CUPS (cups:FILA) nem "
                         "uma impressora de rede (endereço:porta)"};
}

std::string LinuxPrintTargetSentence(const LinuxPrinterTarget& target) {
  if (const auto* device = std::get_if<DevicePrinter>(&target)) {
    return std::string(kFraseInicio) + "pelo dispositivo " + device->device.string() +
           std::string(kFraseArgox);
  }
  if (const auto* cups = std::get_if<CupsPrinter>(&target)) {
    return std::string(kFraseInicio) + "pela fila " + cups->queue + " do CUPS" +
           std::string(kFraseArgox);
  }
  if (const auto* network = std::get_if<NetworkPrinter>(&target)) {
    return PrintTargetSentence(*network);
  }
  // std::get throws if the variant holds another alternative, so a new kind of printer needs its
  // own test above this line, and likewise in MakeLinuxDispatcher.
  return std::string(kFraseSemImpressora) + std::get<UnusablePrinter>(target).reason + ".";
}

std::unique_ptr<Dispatcher> MakeLinuxDispatcher(std::string_view porta, UiThread& ui,
                                                const DispatchDeadlines& deadlines) {
  const LinuxPrinterTarget target = ParseLinuxPrinterTarget(porta);
  if (const auto* device = std::get_if<DevicePrinter>(&target)) {
    return std::make_unique<DeviceDispatcher>(
        ui, DeviceDispatcherOptions{.device = device->device, .deadlines = deadlines});
  }
  if (const auto* cups = std::get_if<CupsPrinter>(&target)) {
    return std::make_unique<CupsDispatcher>(
        ui, CupsDispatcherOptions{.queue = cups->queue, .server = {}, .deadlines = deadlines});
  }
  if (const auto* network = std::get_if<NetworkPrinter>(&target)) {
    TcpSenderOptions tcp;
    tcp.timeout = deadlines.copyTimeout;
    tcp.endGrace = deadlines.endGrace;
    return std::make_unique<NetworkDispatcher>(ui, *network, std::move(tcp));
  }
  return std::make_unique<RefusingDispatcher>(std::get<UnusablePrinter>(target).reason);
}

}  // namespace kalvero
