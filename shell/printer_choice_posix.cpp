#include "shell/printer_choice_posix.h"

#include <utility>

#include "monitor/dispatch_cups_posix.h"
#include "monitor/dispatch_posix.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace kalvero {

namespace {

constexpr std::string_view kBrancos = " \t";
constexpr char kSeparadorHostPorta = ':';

// Refuses every label with one reason.
class RefusingDispatcher final : public Dispatcher {
 public:
  explicit RefusingDispatcher(std::string reason) : reason_(std::move(reason)) {}
  bool IsBeingWritten(const std::filesystem::path&) override { return false; }
  DispatchResult Dispatch(const std::filesystem::path&) override {
    return {DispatchOutcome::Refused, reason_};
  }

 private:
  std::string reason_;
};

std::string_view SemBrancos(std::string_view text) {
  const auto first = text.find_first_not_of(kBrancos);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBrancos);
  return text.substr(first, last - first + 1);
}

bool PareceEnderecoDeRede(std::string_view text) {
  const auto colon = text.rfind(kSeparadorHostPorta);
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
  for (const char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

LinuxPrinterTarget ParseLinuxPrinterTarget(std::string_view porta) {
  const std::string_view text = SemBrancos(porta);
  if (text.empty()) return DevicePrinter{kDefaultPrinterDevice};
  if (text.front() == '/') return DevicePrinter{std::filesystem::path(std::string(text))};
  if (text.starts_with(kCupsTargetPrefix)) {
    const std::string_view queue = text.substr(kCupsTargetPrefix.size());
    if (queue.empty())
      return UnusablePrinter{"a porta \"" + std::string(text) + "\" não diz a fila"};
    return CupsPrinter{std::string(queue)};
  }
  if (PareceEnderecoDeRede(text)) {
    // The network sender is shared with the Windows program and joins this one in the next
    // version; until then the label is kept in "Erro" with the cause, never sent elsewhere.
    return UnusablePrinter{"impressora de rede " + std::string(text) +
                           ": use uma fila do CUPS (cups:FILA) nesta versão"};
  }
  return UnusablePrinter{"a porta \"" + std::string(text) +
                         "\" não é um dispositivo (/dev/...) nem uma fila (cups:FILA)"};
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
  return std::make_unique<RefusingDispatcher>(std::get<UnusablePrinter>(target).reason);
}

std::string ReadPortaSetting(const std::filesystem::path& ini) {
  return ini::ReadValue(ini, kSecaoIni, kChavePortaLinux, kMaximoCaracteresValor);
}

}  // namespace kalvero
