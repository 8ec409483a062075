#include "printers/catalog_posix.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>

#include "printers/cups_connection_posix.h"
#include "printers/cups_posix.h"
#include "printers/target.h"
#include "support/ascii_text.h"
#include "support/overloaded.h"
#include "support/path_text.h"

namespace kalvero {

namespace {

constexpr std::string_view kPrinterDevicePrefix = "lp";
constexpr char kUsbFolder[] = "usb";
constexpr char kOptionInfo[] = "printer-info";
constexpr char kOptionPrinterState[] = "printer-state";
constexpr char kOptionAccepting[] = "printer-is-accepting-jobs";
// The printer-state of a paused (disabled) queue.
constexpr char kPrinterStateStopped[] = "5";
constexpr char kValueFalse[] = "false";
constexpr char kQueueStopped[] = "parada";
constexpr char kQueueRejecting[] = "recusando trabalhos";

// Where to look when nothing is found: the printer itself, the cable, the group that may write
// the device files, and how a queue is named.
constexpr const char* kAdviceLines[] = {
    "Confira se a impressora está ligada e se o cabo USB está conectado.",
    "Para usar /dev/usb/lp0, seu usuário precisa estar no grupo lp (entre de novo na sessão "
    "depois de incluí-lo).",
    "Uma fila do CUPS é escrita no campo abaixo como cups:NOME_DA_FILA (os nomes: lpstat -e).",
};

struct Kind {
  std::filesystem::path folder;
  std::string_view description;  // followed by the device's number counted from 1
};

// The device's number for a name "lp<digits>"; none for any other name.
std::optional<unsigned> DeviceNumber(const std::string& name) {
  if (!name.starts_with(kPrinterDevicePrefix) || name.size() == kPrinterDevicePrefix.size()) {
    return std::nullopt;
  }
  unsigned number = 0;
  const char* first = name.data() + kPrinterDevicePrefix.size();
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last) return std::nullopt;
  return number;
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void AddDevices(const Kind& kind, std::vector<PrinterChoice>& choices) {
  std::vector<std::pair<unsigned, std::filesystem::path>> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(kind.folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::optional<unsigned> number = DeviceNumber(entry->path().filename().string());
    struct stat status {};
    if (!number || stat(entry->path().c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
      continue;
    }
    found.emplace_back(*number, entry->path());
  }
  std::sort(found.begin(), found.end());
  for (const auto& [number, path] : found) {
    const std::string text = PathText(path);
    choices.push_back({text, std::string(kind.description) + " " + std::to_string(number + 1) +
                                 " (" + text + ")"});
  }
}

// What keeps a queue from printing now, said beside its name: a label sent there would wait in a
// stopped queue, or be refused by one rejecting jobs. Empty for a queue that prints.
std::string QueueStateText(const cups_dest_t& dest) {
  const char* state = cupsGetOption(kOptionPrinterState, dest.num_options, dest.options);
  const char* accepting = cupsGetOption(kOptionAccepting, dest.num_options, dest.options);
  std::string text;
  if (state && std::string_view(state) == kPrinterStateStopped) text = kQueueStopped;
  if (accepting && std::string_view(accepting) == kValueFalse) {
    if (!text.empty()) text += ", ";
    text += kQueueRejecting;
  }
  return text.empty() ? text : " (" + text + ")";
}

}  // namespace

std::vector<PrinterChoice> PrinterDevices(const std::filesystem::path& deviceFolder) {
  std::vector<PrinterChoice> choices;
  AddDevices({deviceFolder / kUsbFolder, "impressora USB"}, choices);
  AddDevices({deviceFolder, "porta paralela"}, choices);
  return choices;
}

std::vector<PrinterChoice> CupsQueues(const std::string& server,
                                      std::chrono::milliseconds timeout) {
  const cups::ServerChoice choice(server);
  const cups::Connection http = cups::Connect(timeout);
  if (!http) return {};
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.get(), &dests);
  std::vector<PrinterChoice> choices;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    // An instance is a set of options for a queue, not another printer: raw jobs ignore them.
    if (dest.instance) continue;
    std::string description = "fila CUPS \"" + std::string(dest.name) + "\"";
    const char* info = cupsGetOption(kOptionInfo, dest.num_options, dest.options);
    if (info && *info && std::string_view(info) != dest.name)
      description += " — " + std::string(info);
    description += QueueStateText(dest);
    PrinterChoice entry{PortaText(CupsQueue{dest.name}), std::move(description)};
    if (dest.is_default) {
      choices.insert(choices.begin(), std::move(entry));
    } else {
      choices.push_back(std::move(entry));
    }
  }
  cupsFreeDests(count, dests);
  return choices;
}

std::vector<PrinterChoice> PosixPrinterCatalog::Available() {
  std::vector<PrinterChoice> choices = PrinterDevices(options_.deviceFolder);
  std::vector<PrinterChoice> queues = CupsQueues(options_.cupsServer, options_.queueListTimeout);
  choices.insert(choices.end(), std::make_move_iterator(queues.begin()),
                 std::make_move_iterator(queues.end()));
  return choices;
}

std::vector<std::string> NoPrinterFoundAdvice() {
  return {std::begin(kAdviceLines), std::end(kAdviceLines)};
}

bool PosixPrinterCatalog::Has(const std::string& porta) {
  const ParsedPorta parsed = ParseLinuxPorta(porta);
  if (!parsed.target) return false;
  return std::visit(
      Overloaded{
          // Whatever is at the path: a device that is not a printer fails at the first label
          // with its own reason.
          [](const DeviceFile& device) {
            std::error_code error;
            return std::filesystem::exists(PathFromText(device.path), error);
          },
          // The scheduler takes queue names in any case.
          [&](const CupsQueue& queue) {
            const std::string wanted = PortaText(queue);
            const std::vector<PrinterChoice> queues =
                CupsQueues(options_.cupsServer, options_.queueListTimeout);
            return std::any_of(queues.begin(), queues.end(), [&](const PrinterChoice& choice) {
              return EqualsIgnoringAsciiCase(choice.target, wanted);
            });
          },
          [](const NetworkPrinter&) { return true; },
          [](const auto&) { return false; },
      },
      *parsed.target);
}

}  // namespace kalvero
