#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "printers/tcp_socket.h"

namespace kalvero::net {

namespace {

int Fd(std::uintptr_t socket) {
  return static_cast<int>(socket);
}

Failure FailureOf(int code) {
  switch (code) {
    case ECONNREFUSED:
      return Failure::Refused;
    case ENETUNREACH:
    case EHOSTUNREACH:
      return Failure::Unreachable;
    case ETIMEDOUT:
      return Failure::TimedOut;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
      return Failure::Reset;
    default:
      return Failure::Other;
  }
}

bool WouldBlock(int code) {
  return code == EAGAIN || code == EWOULDBLOCK || code == EINTR;
}

int PollFor(int fd, short events, std::chrono::milliseconds wait) {
  pollfd entry{fd, events, 0};
  const int ready = poll(&entry, 1, static_cast<int>(wait.count()));
  if (ready < 0) return errno == EINTR ? 0 : -1;
  return ready;
}

}  // namespace

Resolution Resolve(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int code = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  Resolution resolution;
  if (code != 0) {
    resolution.code = code;
    resolution.failure = code == EAI_NONAME || code == EAI_AGAIN || code == EAI_FAIL
                             ? Failure::NotFound
                             : Failure::Other;
    return resolution;
  }
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    const auto* bytes = reinterpret_cast<const std::byte*>(entry->ai_addr);
    resolution.endpoints.push_back({entry->ai_family, {bytes, bytes + entry->ai_addrlen}});
  }
  freeaddrinfo(found);
  return resolution;
}

std::optional<std::size_t> TcpSocket::Unacknowledged() const {
  if (socket_ == kNoSocket) return std::nullopt;
  int queued = 0;
  if (::ioctl(Fd(socket_), SIOCOUTQ, &queued) != 0 || queued < 0) return std::nullopt;
  return static_cast<std::size_t>(queued);
}

void TcpSocket::Abort() {
  if (socket_ == kNoSocket) return;
  // A zero linger time makes close send a reset and drop the unsent bytes.
  const linger reset{1, 0};
  setsockopt(Fd(socket_), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
  Close();
}

void TcpSocket::Close() {
  if (socket_ != kNoSocket) ::close(Fd(socket_));
  socket_ = kNoSocket;
}

Io TcpSocket::Fail(int code) {
  lastCode_ = code;
  lastFailure_ = FailureOf(code);
  return Io::Failed;
}

Io TcpSocket::Connect(const Endpoint& endpoint) {
  Close();
  const int fd = ::socket(endpoint.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(errno);
  socket_ = static_cast<std::uintptr_t>(fd);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(endpoint.address.data()),
                static_cast<socklen_t>(endpoint.address.size())) == 0) {
    return Io::Done;
  }
  return errno == EINPROGRESS ? Io::Pending : Fail(errno);
}

Io TcpSocket::WaitWritable(std::chrono::milliseconds wait) {
  const int ready = PollFor(Fd(socket_), POLLOUT, wait);
  if (ready < 0) return Fail(errno);
  return ready == 0 ? Io::Pending : Io::Done;
}

Io TcpSocket::WaitReadable(std::chrono::milliseconds wait) {
  const int ready = PollFor(Fd(socket_), POLLIN, wait);
  if (ready < 0) return Fail(errno);
  return ready == 0 ? Io::Pending : Io::Done;
}

Io TcpSocket::ConnectResult() {
  int error = 0;
  socklen_t size = sizeof(error);
  if (getsockopt(Fd(socket_), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Fail(errno);
  return error == 0 ? Io::Done : Fail(error);
}

Io TcpSocket::Send(const char* data, std::size_t size, std::size_t& sent) {
  sent = 0;
  // A peer that closed must be a failure of this call, not a signal that ends the program.
  const ssize_t result = ::send(Fd(socket_), data, size, MSG_NOSIGNAL);
  if (result < 0) return WouldBlock(errno) ? Io::Pending : Fail(errno);
  sent = static_cast<std::size_t>(result);
  return Io::Done;
}

Io TcpSocket::ShutdownSend() {
  return ::shutdown(Fd(socket_), SHUT_WR) == 0 ? Io::Done : Fail(errno);
}

Io TcpSocket::Receive(char* data, std::size_t size, std::size_t& received) {
  received = 0;
  const ssize_t result = ::recv(Fd(socket_), data, size, 0);
  if (result < 0) return WouldBlock(errno) ? Io::Pending : Fail(errno);
  received = static_cast<std::size_t>(result);
  return Io::Done;
}

}  // namespace kalvero::net
