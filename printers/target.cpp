#include "printers/target.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "support/ascii_text.h"
#include "support/overloaded.h"

namespace kalvero {

namespace {

// No Windows printer name (its server part included) and no port text is longer: a longer text
// is a mistake, refused before it reaches the system.
constexpr std::size_t kMaxPortaCharacters = 259;
// A printer name in a reason is cut to this many characters: the reason must stay one short line.
constexpr std::size_t kMaxQuotedNameCharacters = 60;
// Host names as the resolver takes them.
constexpr std::size_t kMaxHostNameLength = 253;
constexpr std::size_t kMaxHostLabelLength = 63;
constexpr std::uint32_t kLastNetworkPort = 65535;

constexpr std::string_view kParallelPrefix = "LPT";
constexpr std::string_view kSerialPrefix = "COM";
constexpr char kPortColon = ':';
constexpr char kFieldSeparator = ',';
constexpr std::size_t kMaxSerialFields = 5;
constexpr char kHandshakeXonXoff = 'x';
constexpr char kHandshakeHardware = 'p';
constexpr char kHandshakeNone = 'n';

// The rates serial printers and adapters offer; anything else is far more likely a typo than a
// line setting the printer would match.
constexpr std::array<std::uint32_t, 14> kBaudRates = {
    110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200, 230400, 460800};

// Linux device files are absolute paths.
constexpr char kDevicePrefix = '/';
// CUPS takes queue names of at most this many characters.
constexpr std::size_t kMaxQueueNameLength = 127;
// Characters CUPS refuses in a queue name, besides spaces and control characters.
constexpr std::string_view kQueueNameForbidden = " \t/\\#?'\"";

constexpr std::string_view kSentenceStart = "A impressão será feita pel";
constexpr std::string_view kSentenceArgox = " em uma impressora Argox OS 214 Plus ou compatível.";
constexpr std::string_view kSentenceSpoolerEnd =
    " do Windows, uma Argox OS 214 Plus ou compatível.";
constexpr std::string_view kSentenceCupsEnd = " do CUPS, uma Argox OS 214 Plus ou compatível.";

constexpr char kReasonControl[] = "o texto de \"Porta\" tem caracteres de controle";
constexpr char kReasonBaudChoices[] =
    " (use 1200, 2400, 4800, 9600, 19200, 38400, 57600 ou 115200)";
constexpr char kReasonSerialForm[] =
    " (use velocidade,paridade,dados,parada[,x|p], como 9600,n,8,1)";
constexpr char kReasonIpv6Form[] = " (escreva o endereço IPv6 entre colchetes, como [::1]:9100)";
constexpr char kReasonLinuxForms[] =
    " (use um dispositivo como /dev/usb/lp0, uma fila do CUPS como cups:Argox ou um endereço de "
    "rede como 192.168.0.50:9100)";
constexpr char kReasonQueueMissing[] = "falta o nome da fila do CUPS depois de \"cups:\"";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f');
}
bool IsAsciiLetter(char c) {
  return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z';
}

bool AllOf(std::string_view text, bool (*test)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

// Characters, not bytes: the user counts what they see.
std::size_t CountCharacters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A decimal number without sign or leading zeros; nothing when the text is not one or exceeds
// `limit`.
std::optional<std::uint32_t> Number(std::string_view text, std::uint32_t limit) {
  if (!AllOf(text, IsDigit) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value > limit) {
    return std::nullopt;
  }
  return value;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

ParsedPorta Error(std::string reason) {
  return {std::nullopt, std::move(reason)};
}
ParsedPorta Target(PrinterTarget target) {
  return {std::move(target), {}};
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto at = text.find(separator);
    fields.push_back(TrimBlanks(text.substr(0, at)));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

// `LPTn` or `COMn` followed by nothing or by a colon: the number's text, and what follows the
// colon. Nothing when the text is not a port name (it may then be a printer's name).
struct PortName {
  std::string_view number;
  std::string_view settings;
};

std::optional<PortName> SplitPortName(std::string_view text, std::string_view prefix) {
  if (!StartsWithIgnoringAsciiCase(text, prefix)) return std::nullopt;
  std::string_view rest = text.substr(prefix.size());
  const auto digits = std::find_if_not(rest.begin(), rest.end(), IsDigit) - rest.begin();
  if (digits == 0) return std::nullopt;
  PortName name{rest.substr(0, static_cast<std::size_t>(digits)), {}};
  rest.remove_prefix(static_cast<std::size_t>(digits));
  if (rest.empty()) return name;
  if (rest.front() != kPortColon) return std::nullopt;
  name.settings = TrimBlanks(rest.substr(1));
  return name;
}

ParsedPorta ParseParallel(const PortName& name) {
  const auto number = Number(name.number, kLastParallelPort);
  if (!number || *number == 0) {
    return Error("a porta LPT" + std::string(name.number) + " não existe (use LPT1 a LPT" +
                 std::to_string(kLastParallelPort) + ")");
  }
  const std::string port = "LPT" + std::to_string(*number);
  if (!name.settings.empty()) {
    return Error("a porta " + port + " não aceita configuração: " + Quoted(name.settings));
  }
  return Target(ParallelPort{static_cast<int>(*number)});
}

std::optional<std::string> ParseSerialLine(std::string_view text, const std::string& port,
                                           SerialLine& line) {
  if (text.empty()) return std::nullopt;
  const std::vector<std::string_view> fields = Split(text, kFieldSeparator);
  if (fields.size() > kMaxSerialFields) {
    return "configuração da porta " + port + " com campos demais" + kReasonSerialForm;
  }
  const auto field = [&](std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view{};
  };
  if (const std::string_view baud = field(0); !baud.empty()) {
    const auto value = Number(baud, kBaudRates.back());
    if (!value || std::find(kBaudRates.begin(), kBaudRates.end(), *value) == kBaudRates.end()) {
      return "velocidade " + Quoted(baud) + " inválida para a porta " + port + kReasonBaudChoices;
    }
    line.baud = *value;
  }
  if (const std::string_view parity = field(1); !parity.empty()) {
    static constexpr std::array<std::pair<char, Parity>, 5> kParities = {{{'n', Parity::None},
                                                                          {'o', Parity::Odd},
                                                                          {'e', Parity::Even},
                                                                          {'m', Parity::Mark},
                                                                          {'s', Parity::Space}}};
    const auto found = std::find_if(kParities.begin(), kParities.end(), [&](const auto& entry) {
      return parity.size() == 1 && AsciiLower(parity[0]) == entry.first;
    });
    if (found == kParities.end()) {
      return "paridade " + Quoted(parity) + " inválida (use n, e, o, m ou s)";
    }
    line.parity = found->second;
  }
  if (const std::string_view data = field(2); !data.empty()) {
    const auto value = Number(data, 8);
    if (!value || *value < 5)
      return "bits de dados " + Quoted(data) + " inválidos (use 5, 6, 7 ou 8)";
    line.dataBits = static_cast<int>(*value);
  }
  if (const std::string_view stop = field(3); !stop.empty()) {
    if (stop == "1") {
      line.stopBits = StopBits::One;
    } else if (stop == "1.5") {
      line.stopBits = StopBits::OneAndHalf;
    } else if (stop == "2") {
      line.stopBits = StopBits::Two;
    } else {
      return "bits de parada " + Quoted(stop) + " inválidos (use 1, 1.5 ou 2)";
    }
  }
  if (const std::string_view handshake = field(4); !handshake.empty()) {
    const char c = handshake.size() == 1 ? AsciiLower(handshake[0]) : '\0';
    if (c == kHandshakeXonXoff) {
      line.handshake = Handshake::XonXoff;
    } else if (c == kHandshakeHardware) {
      line.handshake = Handshake::Hardware;
    } else if (c == kHandshakeNone) {
      line.handshake = Handshake::None;
    } else {
      return "controle de fluxo " + Quoted(handshake) +
             " inválido (use x para XON/XOFF, p para RTS/CTS ou n para nenhum)";
    }
  }
  return std::nullopt;
}

ParsedPorta ParseSerial(const PortName& name) {
  const auto number = Number(name.number, kLastSerialPort);
  if (!number || *number == 0) {
    return Error("a porta COM" + std::string(name.number) + " não existe (use COM1 a COM" +
                 std::to_string(kLastSerialPort) + ")");
  }
  SerialPort port{static_cast<int>(*number), {}};
  if (auto error = ParseSerialLine(name.settings, "COM" + std::to_string(*number), port.line)) {
    return Error(std::move(*error));
  }
  return Target(port);
}

bool IsHostCharacter(char c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '.';
}
bool IsIpv4Character(char c) {
  return IsDigit(c) || c == '.';
}
bool IsIpv6Character(char c) {
  return IsHexDigit(c) || c == ':' || c == '.';
}

std::optional<std::string> HostNameError(std::string_view host) {
  const std::string reason = "nome de rede " + Quoted(host) + " inválido";
  if (host.size() > kMaxHostNameLength) return reason;
  for (std::string_view label : Split(host, '.')) {
    if (label.empty() || label.size() > kMaxHostLabelLength || label.front() == '-' ||
        label.back() == '-') {
      return reason;
    }
  }
  return std::nullopt;
}

ParsedPorta NetworkPort(std::string host, std::string_view portText, std::string_view shown) {
  if (portText.empty()) {
    return Error("falta o número da porta de rede depois de " + Quoted(shown) + " (como " +
                 std::string(shown) + std::to_string(kRawPrintingPort) + ")");
  }
  const auto port = Number(portText, kLastNetworkPort);
  if (!port || *port == 0) {
    return Error("a porta de rede " + Quoted(portText) + " não existe (use 1 a 65535, em geral " +
                 std::to_string(kRawPrintingPort) + ")");
  }
  return Target(NetworkPrinter{std::move(host), static_cast<std::uint16_t>(*port)});
}

// `[address]:port`.
ParsedPorta ParseBracketed(std::string_view text) {
  const auto close = text.find(']');
  if (close == std::string_view::npos) {
    return Error("falta o \"]\" do endereço IPv6" + std::string(kReasonIpv6Form));
  }
  const std::string_view address = text.substr(1, close - 1);
  if (!AllOf(address, IsIpv6Character) || address.find(':') == std::string_view::npos) {
    return Error("endereço IPv6 " + Quoted(address) + " inválido" + kReasonIpv6Form);
  }
  const std::string_view rest = text.substr(close + 1);
  if (rest.empty() || rest.front() != kPortColon) {
    return Error("falta a porta de rede depois de " + Quoted(text.substr(0, close + 1)) +
                 " (como [::1]:" + std::to_string(kRawPrintingPort) + ")");
  }
  return NetworkPort(std::string(address), rest.substr(1), text.substr(0, close + 2));
}

// `host:port`, or nothing when the text is better read as a printer's name.
std::optional<ParsedPorta> ParseHostAndPort(std::string_view text) {
  const auto colon = text.rfind(kPortColon);
  if (colon == std::string_view::npos) {
    // A bare IPv4 address is a network printer whose port was forgotten.
    if (AllOf(text, IsIpv4Character) && std::count(text.begin(), text.end(), '.') == 3) {
      return Error("falta a porta de rede depois do endereço " + Quoted(text) + " (como " +
                   std::string(text) + ":" + std::to_string(kRawPrintingPort) + ")");
    }
    return std::nullopt;
  }
  const std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (AllOf(host, IsIpv6Character) && host.find(':') != std::string_view::npos) {
    return Error("endereço IPv6 sem colchetes: " + Quoted(text) + kReasonIpv6Form);
  }
  if (!AllOf(host, IsHostCharacter)) return std::nullopt;
  // "printer:draft" may be a printer's name; an address with a mistyped port is not.
  if (!port.empty() && !AllOf(port, IsDigit) && !AllOf(host, IsIpv4Character)) return std::nullopt;
  if (auto error = HostNameError(host)) return Error(std::move(*error));
  return NetworkPort(std::string(host), port, text.substr(0, colon + 1));
}

// The network forms, or nothing when the text is none of them.
std::optional<ParsedPorta> ParseNetwork(std::string_view text) {
  if (text.front() == '[') return ParseBracketed(text);
  return ParseHostAndPort(text);
}

// A fault every "Porta" text is checked for first, on either system.
std::optional<ParsedPorta> TextFault(std::string_view text) {
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    return Error(kReasonControl);
  }
  return std::nullopt;
}

std::optional<ParsedPorta> LengthFault(std::string_view text) {
  if (const std::size_t length = CountCharacters(text); length > kMaxPortaCharacters) {
    return Error("o texto de \"Porta\" tem " + std::to_string(length) + " caracteres; o máximo é " +
                 std::to_string(kMaxPortaCharacters));
  }
  return std::nullopt;
}

// `cups:QUEUE`'s queue, as CUPS would take it.
ParsedPorta ParseCupsQueue(std::string_view name) {
  if (name.empty()) return Error(kReasonQueueMissing);
  if (name.size() > kMaxQueueNameLength ||
      name.find_first_of(kQueueNameForbidden) != std::string_view::npos) {
    return Error("nome de fila do CUPS inválido: " + QuotedPrinterName(name) +
                 " (sem espaços nem / \\ # ? ' \")");
  }
  return Target(CupsQueue{std::string(name)});
}

ParsedPorta ParsePrinterName(std::string_view name) {
  // The spooler refuses a comma in a printer's name; here it is almost always a serial port's
  // settings behind a mistyped port name.
  if (name.find(kFieldSeparator) != std::string_view::npos) {
    return Error("nome de impressora inválido: " + QuotedPrinterName(name) +
                 " (o Windows não aceita vírgula no nome)");
  }
  return Target(SpoolerPrinter{std::string(name)});
}

std::string ParityLetter(Parity parity) {
  switch (parity) {
    case Parity::None:
      return "n";
    case Parity::Odd:
      return "o";
    case Parity::Even:
      return "e";
    case Parity::Mark:
      return "m";
    case Parity::Space:
      return "s";
  }
  return "n";
}

std::string StopBitsText(StopBits stop) {
  switch (stop) {
    case StopBits::One:
      return "1";
    case StopBits::OneAndHalf:
      return "1.5";
    case StopBits::Two:
      return "2";
  }
  return "1";
}

std::string SerialLineText(const SerialLine& line) {
  std::string text = std::to_string(line.baud) + kFieldSeparator + ParityLetter(line.parity) +
                     kFieldSeparator + std::to_string(line.dataBits) + kFieldSeparator +
                     StopBitsText(line.stopBits);
  if (line.handshake == Handshake::XonXoff)
    text += std::string(1, kFieldSeparator) + kHandshakeXonXoff;
  if (line.handshake == Handshake::Hardware)
    text += std::string(1, kFieldSeparator) + kHandshakeHardware;
  return text;
}

std::string NetworkText(const NetworkPrinter& printer) {
  const bool ipv6 = printer.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + printer.host + "]" : printer.host) + kPortColon +
         std::to_string(printer.port);
}

}  // namespace

ParsedPorta ParsePorta(std::string_view porta) {
  const std::string_view text = TrimBlanks(porta);
  if (text.empty()) return ParsePorta(kDefaultPorta);
  if (auto fault = TextFault(text)) return std::move(*fault);
  if (auto fault = LengthFault(text)) return std::move(*fault);
  if (const auto name = SplitPortName(text, kParallelPrefix)) return ParseParallel(*name);
  if (const auto name = SplitPortName(text, kSerialPrefix)) return ParseSerial(*name);
  if (auto network = ParseNetwork(text)) return std::move(*network);
  return ParsePrinterName(text);
}

ParsedPorta ParseLinuxPorta(std::string_view porta) {
  const std::string_view text = TrimBlanks(porta);
  if (text.empty()) return ParseLinuxPorta(kDefaultLinuxPorta);
  if (auto fault = TextFault(text)) return std::move(*fault);
  // A path is as long as the file system allows, a queue as CUPS allows.
  if (text.front() == kDevicePrefix) return Target(DeviceFile{std::string(text)});
  if (StartsWithIgnoringAsciiCase(text, kCupsPortaPrefix)) {
    return ParseCupsQueue(TrimBlanks(text.substr(kCupsPortaPrefix.size())));
  }
  if (auto fault = LengthFault(text)) return std::move(*fault);
  // "LPT1:" would otherwise read as a host without its port number.
  if (SplitPortName(text, kParallelPrefix) || SplitPortName(text, kSerialPrefix)) {
    return Error(NotAPrinterHereReason(text));
  }
  if (auto network = ParseNetwork(text)) return std::move(*network);
  return Error(NotAPrinterHereReason(text));
}

std::string NotAPrinterHereReason(std::string_view porta) {
  return QuotedPrinterName(porta) + " não é uma impressora deste computador" + kReasonLinuxForms;
}

std::string PortaText(const PrinterTarget& target) {
  return std::visit(
      Overloaded{
          [](const ParallelPort& port) { return "LPT" + std::to_string(port.number) + ":"; },
          [](const SerialPort& port) {
            return "COM" + std::to_string(port.number) + ":" + SerialLineText(port.line);
          },
          [](const NetworkPrinter& printer) { return NetworkText(printer); },
          [](const SpoolerPrinter& printer) { return printer.name; },
          [](const DeviceFile& device) { return device.path; },
          [](const CupsQueue& queue) { return std::string(kCupsPortaPrefix) + queue.name; },
      },
      target);
}

std::string TargetSubject(const PrinterTarget& target) {
  return std::visit(
      Overloaded{
          [](const ParallelPort& port) { return "a porta LPT" + std::to_string(port.number); },
          [](const SerialPort& port) { return "a porta COM" + std::to_string(port.number); },
          [](const NetworkPrinter& printer) {
            return "a impressora de rede " + NetworkText(printer);
          },
          [](const SpoolerPrinter& printer) {
            return "a impressora " + QuotedPrinterName(printer.name);
          },
          [](const DeviceFile& device) { return "o dispositivo " + device.path; },
          [](const CupsQueue& queue) { return "a fila \"" + queue.name + "\""; },
      },
      target);
}

std::string TargetName(const PrinterTarget& target) {
  return std::visit(
      Overloaded{
          [](const ParallelPort& port) { return "LPT" + std::to_string(port.number); },
          [](const SerialPort& port) {
            return "COM" + std::to_string(port.number) + " (" + SerialLineText(port.line) + ")";
          },
          [](const NetworkPrinter& printer) { return NetworkText(printer); },
          [](const SpoolerPrinter& printer) { return QuotedPrinterName(printer.name); },
          [](const DeviceFile& device) { return device.path; },
          [](const CupsQueue& queue) { return QuotedPrinterName(queue.name); },
      },
      target);
}

std::string PrintTargetSentence(const PrinterTarget& target) {
  const std::string name = TargetName(target);
  return std::visit(
      Overloaded{
          [&](const ParallelPort&) {
            return std::string(kSentenceStart) + "a porta " + name + std::string(kSentenceArgox);
          },
          [&](const SerialPort&) {
            return std::string(kSentenceStart) + "a porta " + name + std::string(kSentenceArgox);
          },
          [&](const NetworkPrinter&) {
            return std::string(kSentenceStart) + "a rede, no endereço " + name + "," +
                   std::string(kSentenceArgox);
          },
          [&](const SpoolerPrinter&) {
            return std::string(kSentenceStart) + "a impressora " + name +
                   std::string(kSentenceSpoolerEnd);
          },
          [&](const DeviceFile&) {
            return std::string(kSentenceStart) + "o dispositivo " + name +
                   std::string(kSentenceArgox);
          },
          [&](const CupsQueue&) {
            return std::string(kSentenceStart) + "a fila " + name + std::string(kSentenceCupsEnd);
          },
      },
      target);
}

std::string QuotedPrinterName(std::string_view name) {
  if (CountCharacters(name) <= kMaxQuotedNameCharacters) return Quoted(name);
  std::size_t characters = 0;
  std::size_t end = 0;
  while (end < name.size()) {
    if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80 &&
        ++characters > kMaxQuotedNameCharacters) {
      break;
    }
    ++end;
  }
  return Quoted(std::string(name.substr(0, end)) + "…");
}

}  // namespace kalvero
