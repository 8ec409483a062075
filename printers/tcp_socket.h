// The thin, per-platform layer under the network printer's sender: name lookup and one
// non-blocking TCP socket. Everything that decides (deadlines, order, reasons) is in network.cpp.
// Implemented by tcp_socket_win.cpp (Winsock) and tcp_socket_posix.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalvero::net {

// What a failed call means, as far as the user is concerned.
enum class Failure { None, NotFound, Refused, Unreachable, TimedOut, Reset, Other };

// One address a name resolved to, ready to connect to.
struct Endpoint {
  int family = 0;
  std::vector<std::byte> address;  // the system's socket address
};

struct Resolution {
  std::vector<Endpoint> endpoints;
  Failure failure = Failure::None;
  int code = 0;  // the system's error code when there are no endpoints
};

// Looks up a host name or a numeric address (IPv4 or IPv6) for a TCP port. Blocks as long as the
// system's resolver takes: the caller runs it off the user-interface thread.
Resolution Resolve(const std::string& host, std::uint16_t port);

// The result of one step: done, not yet possible without waiting, or failed (see LastFailure).
enum class Io { Done, Pending, Failed };

// A move-only owner of one non-blocking TCP socket. Nothing here blocks beyond the wait asked for.
class TcpSocket {
 public:
  TcpSocket() = default;
  ~TcpSocket();
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Opens the socket and starts connecting: Done when connected at once, Pending while the
  // connection is on its way (wait with WaitWritable, then ask ConnectResult).
  Io Connect(const Endpoint& endpoint);
  // Waits at most `wait` until bytes can be sent (or a connect has ended): Done, Pending when
  // the wait is over first, Failed.
  Io WaitWritable(std::chrono::milliseconds wait);
  // Waits at most `wait` until bytes (or the peer's end) can be read.
  Io WaitReadable(std::chrono::milliseconds wait);
  // How a connect that WaitWritable saw end has ended: Done or Failed.
  Io ConnectResult();
  // Hands at most `size` bytes to the system; `sent` tells how many it took.
  Io Send(const char* data, std::size_t size, std::size_t& sent);
  // No more bytes will be sent: the peer reads the end after the last byte.
  Io ShutdownSend();
  // Reads what has arrived; `received` is 0 once the peer has closed its side.
  Io Receive(char* data, std::size_t size, std::size_t& received);

  // How much of what was handed over (the end after the last byte counts as one) the peer's system
  // has not yet acknowledged; zero once it holds every byte. Empty when this system cannot tell.
  std::optional<std::size_t> Unacknowledged() const;

  // Ends the connection at once with a reset: whatever this system still holds unsent is dropped
  // rather than delivered after the caller has given the printer up.
  void Abort();

  Failure LastFailure() const { return lastFailure_; }
  int LastCode() const { return lastCode_; }

 private:
  void Close();
  Io Fail(int code);

  // A SOCKET on Windows, a file descriptor elsewhere.
  static constexpr std::uintptr_t kNoSocket = ~std::uintptr_t{0};
  std::uintptr_t socket_ = kNoSocket;
  Failure lastFailure_ = Failure::None;
  int lastCode_ = 0;
};

}  // namespace kalvero::net
