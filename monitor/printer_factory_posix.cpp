// "Porta" on Linux: a printer device file, a CUPS queue or a network printer. The Windows forms
// (LPTn:, COMn:, a Windows printer's name) name nothing here and are refused with a reason that
// says what to write instead.
#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "monitor/dispatch_cups_posix.h"
#include "monitor/dispatch_posix.h"
#include "monitor/printer_factory.h"
#include "monitor/printer_target.h"
#include "monitor/tcp_sender.h"
#include "support/ascii_text.h"
#include "support/overloaded.h"

namespace kalvero {

namespace {

constexpr char kDevicePrefix = '/';
constexpr std::string_view kParallelPrefix = "LPT";
constexpr std::string_view kSerialPrefix = "COM";
// CUPS takes queue names of at most this many characters.
constexpr std::size_t kMaxQueueNameLength = 127;
// Characters CUPS refuses in a queue name, besides spaces and control characters.
constexpr std::string_view kQueueNameForbidden = " \t/\\#?'\"";

constexpr char kReasonControl[] = "o texto de \"Porta\" tem caracteres de controle";
constexpr char kReasonForms[] =
    " (use um dispositivo como /dev/usb/lp0, uma fila do CUPS como cups:Argox ou um endereço de "
    "rede como 192.168.0.50:9100)";
constexpr char kReasonQueueMissing[] = "falta o nome da fila do CUPS depois de \"cups:\"";

constexpr std::string_view kSentenceStart = "A impressão será feita pel";
constexpr std::string_view kSentenceArgox = " em uma impressora Argox OS 214 Plus ou compatível.";
constexpr std::string_view kSentenceCupsEnd = " do CUPS, uma Argox OS 214 Plus ou compatível.";

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// "LPT1:", "com3:9600,n,8,1", "LPT0": a Windows port, whatever its fault there.
bool IsWindowsPortName(std::string_view text) {
  for (const std::string_view prefix : {kParallelPrefix, kSerialPrefix}) {
    if (StartsWithIgnoringAsciiCase(text, prefix) && text.size() > prefix.size() &&
        text[prefix.size()] >= '0' && text[prefix.size()] <= '9') {
      return true;
    }
  }
  return false;
}

struct DeviceFile {
  std::string path;
};
struct CupsQueue {
  std::string name;
};
// One "Porta" text read the Linux way: the target, or why there is none.
using LinuxTarget = std::variant<std::string, DeviceFile, CupsQueue, NetworkPrinter>;

LinuxTarget Read(std::string_view porta) {
  const std::string_view text = TrimBlanks(porta);
  if (text.empty()) return DeviceFile{DefaultPrinterTarget()};
  if (HasControlCharacter(text)) return std::string(kReasonControl);
  if (text.front() == kDevicePrefix) return DeviceFile{std::string(text)};
  if (StartsWithIgnoringAsciiCase(text, kCupsTargetPrefix)) {
    const std::string_view name = TrimBlanks(text.substr(kCupsTargetPrefix.size()));
    if (name.empty()) return std::string(kReasonQueueMissing);
    if (name.size() > kMaxQueueNameLength ||
        name.find_first_of(kQueueNameForbidden) != std::string_view::npos) {
      return "nome de fila do CUPS inválido: " + QuotedPrinterName(name) +
             " (sem espaços nem / \\ # ? ' \")";
    }
    return CupsQueue{std::string(name)};
  }
  // The network forms and their faults are the same as on Windows.
  const ParsedPorta parsed = ParsePorta(text);
  if (parsed.target) {
    if (const auto* printer = std::get_if<NetworkPrinter>(&*parsed.target)) return *printer;
  } else if (!IsWindowsPortName(text)) {
    return parsed.error;
  }
  return QuotedPrinterName(text) + " não é uma impressora deste computador" + kReasonForms;
}

}  // namespace

std::string DefaultPrinterTarget() {
  return kDefaultPrinterDevice.string();
}

std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view porta, PrinterOptions) {
  return std::visit(
      Overloaded{
          [&](const std::string& reason) -> std::unique_ptr<Dispatcher> {
            return std::make_unique<RefusingDispatcher>(reason);
          },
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
      },
      Read(porta));
}

PortaMeaning DescribePorta(std::string_view porta) {
  return std::visit(Overloaded{
                        [](const std::string& reason) {
                          return PortaMeaning{reason, {}};
                        },
                        [](const DeviceFile& device) {
                          return PortaMeaning{{},
                                              std::string(kSentenceStart) + "o dispositivo " +
                                                  device.path + std::string(kSentenceArgox)};
                        },
                        [](const CupsQueue& queue) {
                          return PortaMeaning{{},
                                              std::string(kSentenceStart) + "a fila " +
                                                  QuotedPrinterName(queue.name) +
                                                  std::string(kSentenceCupsEnd)};
                        },
                        [](const NetworkPrinter& printer) {
                          return PortaMeaning{{}, PrintTargetSentence(printer)};
                        },
                    },
                    Read(porta));
}

}  // namespace kalvero
