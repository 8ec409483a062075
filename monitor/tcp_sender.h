// Sends a label to a network printer that takes raw bytes on a TCP port ("port 9100" printers):
// connect, send every byte, close in order. The window keeps running meanwhile: every wait is
// cut into short slices with the window's events handled between them.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>

#include "monitor/dispatch_deadline.h"
#include "monitor/platform.h"
#include "monitor/printer_target.h"
#include "monitor/tcp_socket.h"

namespace kalvero {

// After the last byte the printer may still answer (status text) before it closes: this much is
// read and dropped; a printer that keeps talking beyond it is not closing in order.
inline constexpr std::size_t kCloseReadLimit = 64 * 1024;

struct TcpSenderOptions {
  std::chrono::milliseconds timeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  std::size_t closeReadLimit = kCloseReadLimit;
  // The name lookup. Runs on a thread of its own; a test gives one that needs no name server.
  std::function<net::Resolution(const std::string& host, std::uint16_t port)> resolve =
      net::Resolve;
};

// Printed only when every byte was handed to the connection and the printer then closed its
// side: proof that it read them all. Name lookup, connect, send and close share one deadline; at
// the deadline the connection is reset, so bytes still on their way are dropped instead of
// printing after the label was filed as failed, and the reason says when some may have arrived.
DispatchResult SendFileOverTcp(UiThread& ui, const std::filesystem::path& file,
                               const NetworkPrinter& printer, const TcpSenderOptions& options = {});

// A network printer as a dispatcher.
class NetworkDispatcher final : public Dispatcher {
 public:
  // Whether another program still writes the label: the system knows, this portable code does
  // not, so it is asked of the caller (no answer: never).
  using WriterCheck = std::function<bool(const std::filesystem::path&)>;

  NetworkDispatcher(UiThread& ui, NetworkPrinter printer, TcpSenderOptions options = {},
                    WriterCheck isBeingWritten = {})
      : ui_(ui),
        printer_(std::move(printer)),
        options_(std::move(options)),
        isBeingWritten_(std::move(isBeingWritten)) {}

  bool IsBeingWritten(const std::filesystem::path& file) override {
    return isBeingWritten_ && isBeingWritten_(file);
  }
  DispatchResult Dispatch(const std::filesystem::path& file) override {
    return SendFileOverTcp(ui_, file, printer_, options_);
  }

  // The printer the labels go to.
  const NetworkPrinter& Printer() const { return printer_; }

 private:
  UiThread& ui_;
  NetworkPrinter printer_;
  TcpSenderOptions options_;
  WriterCheck isBeingWritten_;
};

}  // namespace kalvero
