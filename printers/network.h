// Sends a label to a network printer that takes raw bytes on a TCP port ("port 9100" printers):
// connect, send every byte, close in order. Every wait on the socket is cut into short slices, so
// a stop is answered within one.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>

#include "printers/dispatcher.h"
#include "printers/target.h"
#include "printers/tcp_socket.h"

namespace kalvero {

// After the last byte the printer may still answer (status text) before it closes: this much is
// read and dropped; a printer that keeps talking beyond it is not closing in order.
inline constexpr std::size_t kCloseReadLimit = 64 * 1024;

struct TcpSenderOptions {
  std::size_t closeReadLimit = kCloseReadLimit;
  // The name lookup; a test gives one that needs no name server. The system's resolver cannot be
  // interrupted: it ends by its own timeouts, and a label given up meanwhile keeps the printer
  // busy until it does.
  std::function<net::Resolution(const std::string& host, std::uint16_t port)> resolve =
      net::Resolve;
};

// Printed only when every byte was handed to the connection and the printer then closed its
// side: proof that it read them all. Name lookup, connect, send and close share one deadline;
// given up, the connection is reset, so bytes still on their way are dropped instead of printing
// after the label was filed as failed, and the reason says when some may have arrived.
DispatchResult SendFileOverTcp(const std::filesystem::path& file, const NetworkPrinter& printer,
                               std::stop_token stop, const Deadline& deadline,
                               const TcpSenderOptions& options = {});

// A network printer as a dispatcher.
class NetworkDispatcher final : public Dispatcher {
 public:
  explicit NetworkDispatcher(NetworkPrinter printer, TcpSenderOptions options = {})
      : printer_(std::move(printer)), options_(std::move(options)) {}

  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override;
  std::string Subject() const override;

  // The printer the labels go to.
  const NetworkPrinter& Printer() const { return printer_; }

 private:
  NetworkPrinter printer_;
  TcpSenderOptions options_;
};

}  // namespace kalvero
