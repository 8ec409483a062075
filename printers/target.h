// Where the labels go, as the user writes it in the setting "Porta": a parallel port, a serial
// port with its line settings, a network printer taking raw bytes or a Windows printer by name on
// Windows; a printer device file, a CUPS queue or a network printer on Linux.
// Portable: turning the text into a target knows nothing of the system that will use it; each
// system reads the text with its own grammar (ParsePorta, ParseLinuxPorta) into the one target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kalvero {

// What "Porta" means when it is missing or empty: the first parallel port, as always; on Linux
// that port's device file.
inline constexpr std::string_view kDefaultPorta = "LPT1:";
inline constexpr std::string_view kDefaultLinuxPorta = "/dev/lp0";

// How a "Porta" text names a CUPS queue on Linux: "cups:Argox".
inline constexpr std::string_view kCupsPortaPrefix = "cups:";

// The ports the system names: LPT1..LPT9, COM1..COM256.
inline constexpr int kLastParallelPort = 9;
inline constexpr int kLastSerialPort = 256;

// A raw network printer's usual port, named in the messages that explain the address form.
inline constexpr std::uint16_t kRawPrintingPort = 9100;

// `LPTn:`: the command shell's binary copy to that port.
struct ParallelPort {
  int number = 1;
  bool operator==(const ParallelPort&) const = default;
};

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class Handshake { None, Hardware, XonXoff };

// The line settings of a serial port, written as the `mode` command takes them: "9600,n,8,1".
struct SerialLine {
  std::uint32_t baud = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;
  StopBits stopBits = StopBits::One;
  Handshake handshake = Handshake::None;
  bool operator==(const SerialLine&) const = default;
};

// `COMn:[baud[,parity[,data[,stop[,handshake]]]]]`: opened directly, no shell.
struct SerialPort {
  int number = 1;
  SerialLine line;
  bool operator==(const SerialPort&) const = default;
};

// `host:port` or `[IPv6]:port`: raw bytes over TCP.
struct NetworkPrinter {
  std::string host;  // a host name or an address, without brackets
  std::uint16_t port = kRawPrintingPort;
  bool operator==(const NetworkPrinter&) const = default;
};

// Anything else: a Windows printer (local, or `\\server\printer`) fed one RAW spooler job.
struct SpoolerPrinter {
  std::string name;
  bool operator==(const SpoolerPrinter&) const = default;
};

// Linux: a printer device file ("/dev/usb/lp0"), written to directly.
struct DeviceFile {
  std::string path;
  bool operator==(const DeviceFile&) const = default;
};

// Linux: `cups:QUEUE`, one raw job in a CUPS queue.
struct CupsQueue {
  std::string name;
  bool operator==(const CupsQueue&) const = default;
};

using PrinterTarget =
    std::variant<ParallelPort, SerialPort, NetworkPrinter, SpoolerPrinter, DeviceFile, CupsQueue>;

// The target of a "Porta" text, or why the text names none (a short Brazilian Portuguese reason,
// shown to the user and filed with the label).
struct ParsedPorta {
  std::optional<PrinterTarget> target;
  std::string error;
};

// Windows' grammar: LPTn:, COMn:[settings], host:port, [IPv6]:port, or a Windows printer's name.
// Spaces around the text are ignored and the port names take any case, as the system's own
// device names do. A missing or empty text is kDefaultPorta.
ParsedPorta ParsePorta(std::string_view porta);

// Linux's grammar: a device file (an absolute path), `cups:QUEUE`, or the network forms of
// ParsePorta with their faults. A missing or empty text is kDefaultLinuxPorta. The forms only
// Windows has (a port name, a printer's name) name no printer here: refused with
// NotAPrinterHereReason.
ParsedPorta ParseLinuxPorta(std::string_view porta);

// Why a "Porta" text that names a target of the other system is refused on Linux: the text,
// quoted, and the forms to write instead.
std::string NotAPrinterHereReason(std::string_view porta);

// The "Porta" text that names `target`, in the form its system's grammar reads back: "LPT1:",
// "COM3:9600,n,8,1,x", "192.168.0.50:9100", "[::1]:9100", the printer's name, "/dev/usb/lp0",
// "cups:Argox".
std::string PortaText(const PrinterTarget& target);

// The target as the user reads it in one short phrase: "LPT1", "COM3 (9600,n,8,1)",
// "192.168.0.50:9100", "\"Argox\"", "/dev/usb/lp0". Long printer and queue names are cut short.
std::string TargetName(const PrinterTarget& target);

// The target as the reasons name it, the subject of their sentence: "a porta LPT1", "a porta COM3"
// (without its line settings), "a impressora de rede 192.168.0.50:9100", "a impressora \"Argox\""
// (cut short), "o dispositivo /dev/usb/lp0", "a fila \"Argox\"" (never cut short: the queue is
// named as CUPS knows it).
std::string TargetSubject(const PrinterTarget& target);

// The window's sentence that says where labels go, for every kind of target: for LPT1, exactly
// the sentence the window has always shown.
std::string PrintTargetSentence(const PrinterTarget& target);

// A printer name as reasons quote it: in double quotes, cut short with "…" when it is long.
std::string QuotedPrinterName(std::string_view name);

}  // namespace kalvero
