#include "monitor/tcp_sender.h"

#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "monitor/tcp_socket.h"

namespace kalvero {

namespace {

using net::Failure;
using net::Io;

// The label is read and sent in pieces of this size: a large label never sits whole in memory.
constexpr std::size_t kChunkSize = 64 * 1024;

constexpr char kReasonGone[] = "a etiqueta sumiu antes da impressão";
constexpr char kReasonUnreadable[] = "não foi possível ler a etiqueta";
constexpr char kMayStillPrint[] =
    "; a etiqueta já tinha começado a ser enviada e ainda pode sair na impressora";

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
  return "falha de rede com " + printer.shown + " (erro " + std::to_string(code) + ")";
}

DispatchResult Failed(std::string reason) {
  return {DispatchOutcome::Failed, std::move(reason)};
}

// Waits for `future` in slices, the window's events handled between them. False when the
// deadline passed first.
template <typename T>
bool WaitWhilePumping(std::future<T>& future, UiThread& ui, DispatchDeadline& deadline) {
  while (future.wait_for(deadline.NextSlice()) != std::future_status::ready) {
    ui.ProcessMessages();
    if (deadline.Passed())
      return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  return true;
}

// The system's resolver may take many seconds for a name nobody answers for: it runs on a thread
// of its own, left to finish alone if the deadline passes first.
std::optional<net::Resolution> ResolveWhilePumping(const NetworkPrinter& target,
                                                   const TcpSenderOptions& options, UiThread& ui,
                                                   DispatchDeadline& deadline) {
  auto task = std::make_shared<std::packaged_task<net::Resolution()>>(
      [resolve = options.resolve, host = target.host, port = target.port] {
        return resolve(host, port);
      });
  std::future<net::Resolution> result = task->get_future();
  try {
    std::thread([task] { (*task)(); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the lookup still has to happen, on this one.
    (*task)();
  }
  if (!WaitWhilePumping(result, ui, deadline)) return std::nullopt;
  return result.get();
}

// Waits until the socket can go on (`wait` is WaitWritable or WaitReadable). Done, Failed, or
// Pending when the deadline passed.
template <typename WaitStep>
Io WaitFor(WaitStep wait, UiThread& ui, DispatchDeadline& deadline) {
  for (;;) {
    const Io step = wait(deadline.NextSlice());
    if (step != Io::Pending) return step;
    ui.ProcessMessages();
    if (deadline.Passed()) return Io::Pending;
  }
}

}  // namespace

DispatchResult SendFileOverTcp(UiThread& ui, const std::filesystem::path& file,
                               const NetworkPrinter& target, const TcpSenderOptions& options) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {DispatchOutcome::Gone, kReasonGone};
  const Printer printer{PortaText(target), "a impressora de rede " + PortaText(target)};
  DispatchDeadline deadline(ui, options.timeout, options.endGrace);

  const std::optional<net::Resolution> resolution =
      ResolveWhilePumping(target, options, ui, deadline);
  if (!resolution) return Failed(deadline.GiveUpReason(printer.subject));
  if (resolution->endpoints.empty()) {
    return {DispatchOutcome::NotStarted,
            FailureReason(resolution->failure, resolution->code, target, printer)};
  }

  // Every address the name has, in the resolver's order, until one connects.
  net::TcpSocket socket;
  bool connected = false;
  for (const net::Endpoint& endpoint : resolution->endpoints) {
    Io step = socket.Connect(endpoint);
    if (step == Io::Pending) {
      step = WaitFor([&](auto slice) { return socket.WaitWritable(slice); }, ui, deadline);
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
  // those.
  std::size_t handed = 0;
  const auto giveUp = [&] {
    socket.Abort();
    return Failed(deadline.GiveUpReason(printer.subject) + (handed > 0 ? kMayStillPrint : ""));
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
            WaitFor([&](auto slice) { return socket.WaitWritable(slice); }, ui, deadline);
        if (wait == Io::Pending) return giveUp();
        if (wait == Io::Failed) {
          return Failed(FailureReason(socket.LastFailure(), socket.LastCode(), target, printer));
        }
      }
    }
    // A large label on a fast network never waits: the window's events still run between pieces.
    ui.ProcessMessages();
    if (deadline.Passed()) return giveUp();
  }
  if (!in.eof()) return Failed(kReasonUnreadable);

  // The printer closes its side once it has read the end after the last byte: until then the
  // bytes may still sit in buffers on the way.
  if (socket.ShutdownSend() == Io::Failed) {
    return Failed(FailureReason(socket.LastFailure(), socket.LastCode(), target, printer));
  }
  std::size_t answered = 0;
  for (;;) {
    const Io wait = WaitFor([&](auto slice) { return socket.WaitReadable(slice); }, ui, deadline);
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

}  // namespace kalvero
