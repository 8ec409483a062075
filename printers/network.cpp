#include "printers/network.h"
#include "printers/target.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "printers/reasons.h"
#include "printers/tcp_socket.h"
#include "support/stop_wait.h"

namespace kalvero {

namespace {

using net::Failure;
using net::Io;

// The label is read and sent in pieces of this size: a large label never sits whole in memory.
constexpr std::size_t kChunkSize = 64 * 1024;

constexpr char kMayStillPrint[] =
    "; a etiqueta já tinha começado a ser enviada e ainda pode sair na impressora";
// The printer's system holds every byte and the end after them: a reset no longer keeps it from
// printing, and only its close, which never came, would have said it did.
constexpr char kSentWhole[] =
    "; a etiqueta foi enviada inteira; a impressora não confirmou o fim: confira antes de imprimir "
    "de novo";

struct Printer {
  std::string shown;    // as the reasons name it: "192.168.0.50:9100"
  std::string subject;  // "a impressora de rede 192.168.0.50:9100"
};

std::string FailureReason(Failure failure, int code, const NetworkPrinter& target,
                          const Printer& printer) {
  switch (failure) {
    case Failure::NotFound:
      return "o nome de rede \"" + target.host + "\" não foi encontrado";
    case Failure::Refused:
      return "conexão recusada por " + printer.shown;
    case Failure::Unreachable:
      return "a rede não alcança " + printer.shown;
    case Failure::TimedOut:
      return printer.subject + " não respondeu (tempo de conexão esgotado)";
    case Failure::Reset:
      return printer.subject + " interrompeu a conexão";
    case Failure::None:
    case Failure::Other:
      break;
  }
  return "falha de rede com " + printer.shown + ErrorText(code);
}

DispatchResult Failed(std::string reason) {
  return {DispatchOutcome::Failed, std::move(reason)};
}

std::string NetworkSubject(const NetworkPrinter& target) {
  return TargetSubject(target);
}

// Waits until the socket can go on (`wait` is WaitWritable or WaitReadable). Done, Failed, or
// Pending when the label was given up first.
template <typename WaitStep>
Io WaitFor(WaitStep wait, const std::stop_token& stop, const Deadline& deadline) {
  for (;;) {
    if (GivenUp(stop, deadline)) return Io::Pending;
    const Io step = wait(StopSlice(deadline.Remaining()));
    if (step != Io::Pending) return step;
  }
}

}  // namespace

DispatchResult SendFileOverTcp(const std::filesystem::path& file, const NetworkPrinter& target,
                               std::stop_token stop, const Deadline& deadline,
                               const TcpSenderOptions& options) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {DispatchOutcome::Gone, kReasonGone};
  const Printer printer{PortaText(target), NetworkSubject(target)};

  const net::Resolution resolution = options.resolve(target.host, target.port);
  if (GivenUp(stop, deadline)) return Failed(deadline.GiveUpReason(printer.subject));
  if (resolution.endpoints.empty()) {
    return {DispatchOutcome::NotStarted,
            FailureReason(resolution.failure, resolution.code, target, printer)};
  }

  // Every address the name has, in the resolver's order, until one connects.
  net::TcpSocket socket;
  bool connected = false;
  for (const net::Endpoint& endpoint : resolution.endpoints) {
    Io step = socket.Connect(endpoint);
    if (step == Io::Pending) {
      step = WaitFor([&](auto slice) { return socket.WaitWritable(slice); }, stop, deadline);
      if (step == Io::Pending) return Failed(deadline.GiveUpReason(printer.subject));
      if (step == Io::Done) step = socket.ConnectResult();
    }
    if (step == Io::Done) {
      connected = true;
      break;
    }
  }
  if (!connected) {
    return {DispatchOutcome::NotStarted,
            FailureReason(socket.LastFailure(), socket.LastCode(), target, printer)};
  }

  // Bytes handed to the connection may already be in the printer: a reset stops the rest, not
  // those. Once the end is sent, the printer may have acknowledged them all.
  std::size_t handed = 0;
  bool ended = false;
  const auto giveUp = [&] {
    const bool whole = ended && socket.Unacknowledged() == std::size_t{0};
    socket.Abort();
    const char* delivered = whole ? kSentWhole : handed > 0 ? kMayStillPrint : "";
    return Failed(deadline.GiveUpReason(printer.subject) + delivered);
  };
  std::vector<char> buffer(kChunkSize);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::size_t size = static_cast<std::size_t>(in.gcount());
    std::size_t done = 0;
    while (done < size) {
      std::size_t sent = 0;
      const Io step = socket.Send(buffer.data() + done, size - done, sent);
      if (step == Io::Failed) {
        return Failed(FailureReason(socket.LastFailure(), socket.LastCode(), target, printer));
      }
      done += sent;
      handed += sent;
      if (step == Io::Pending) {
        const Io wait =
            WaitFor([&](auto slice) { return socket.WaitWritable(slice); }, stop, deadline);
        if (wait == Io::Pending) return giveUp();
        if (wait == Io::Failed) {
          return Failed(FailureReason(socket.LastFailure(), socket.LastCode(), target, printer));
        }
      }
    }
    // A large label on a fast network never waits: its time is still looked at between pieces.
    if (GivenUp(stop, deadline)) return giveUp();
  }
  if (!in.eof()) return Failed(kReasonUnreadable);

  // The printer closes its side once it has read the end after the last byte: until then the
  // bytes may still sit in buffers on the way.
  if (socket.ShutdownSend() == Io::Failed) {
    return Failed(FailureReason(socket.LastFailure(), socket.LastCode(), target, printer));
  }
  ended = true;
  std::size_t answered = 0;
  for (;;) {
    const Io wait = WaitFor([&](auto slice) { return socket.WaitReadable(slice); }, stop, deadline);
    if (wait == Io::Pending) return giveUp();
    std::size_t received = 0;
    const Io step =
        wait == Io::Failed ? wait : socket.Receive(buffer.data(), buffer.size(), received);
    if (step == Io::Failed) {
      return Failed(FailureReason(socket.LastFailure(), socket.LastCode(), target, printer));
    }
    if (step == Io::Done && received == 0) break;
    answered += received;
    if (answered > options.closeReadLimit) {
      return Failed(printer.subject + " não fechou a conexão depois da etiqueta");
    }
  }
  return {DispatchOutcome::Printed, {}};
}

DispatchResult NetworkDispatcher::Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                           const Deadline& deadline) {
  return SendFileOverTcp(file, NetworkPrinter(printer_), std::move(stop), deadline,
                         TcpSenderOptions(options_));
}

std::string NetworkDispatcher::Subject() const {
  return NetworkSubject(printer_);
}

}  // namespace kalvero
