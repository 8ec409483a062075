#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <utility>

#include "printers/tcp_socket.h"
#include "support/utf16_win.h"

namespace kalvero::net {

namespace {

// Winsock must be started once per process before any other call; it stays up until the end.
bool WinsockReady() {
  static const bool ready = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

SOCKET Socket(std::uintptr_t socket) {
  return static_cast<SOCKET>(socket);
}

Failure FailureOf(int code) {
  switch (code) {
    case WSAECONNREFUSED:
      return Failure::Refused;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return Failure::Unreachable;
    case WSAETIMEDOUT:
      return Failure::TimedOut;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
      return Failure::Reset;
    default:
      return Failure::Other;
  }
}

timeval TimeVal(std::chrono::milliseconds wait) {
  const auto count = wait.count() < 0 ? 0 : wait.count();
  return {static_cast<long>(count / 1000), static_cast<long>((count % 1000) * 1000)};
}

}  // namespace

Resolution Resolve(const std::string& host, std::uint16_t port) {
  Resolution resolution;
  if (!WinsockReady()) {
    resolution.failure = Failure::Other;
    resolution.code = WSANOTINITIALISED;
    return resolution;
  }
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOW* found = nullptr;
  const int code = GetAddrInfoW(Widen(host).c_str(), std::to_wstring(port).c_str(), &hints, &found);
  if (code != 0) {
    resolution.code = code;
    resolution.failure = code == WSAHOST_NOT_FOUND || code == WSANO_DATA || code == WSATRY_AGAIN
                             ? Failure::NotFound
                             : Failure::Other;
    return resolution;
  }
  for (const ADDRINFOW* entry = found; entry; entry = entry->ai_next) {
    const auto* bytes = reinterpret_cast<const std::byte*>(entry->ai_addr);
    resolution.endpoints.push_back({entry->ai_family, {bytes, bytes + entry->ai_addrlen}});
  }
  FreeAddrInfoW(found);
  return resolution;
}

std::optional<std::size_t> TcpSocket::Unacknowledged() const {
  // Winsock tells it only from Windows 10 on (SIO_TCP_INFO), and not under every emulation: the
  // reasons then keep to what is known for sure.
  return std::nullopt;
}

void TcpSocket::Abort() {
  if (socket_ == kNoSocket) return;
  // A zero linger time makes closesocket send a reset and drop the unsent bytes.
  const linger reset{1, 0};
  setsockopt(Socket(socket_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
             sizeof(reset));
  Close();
}

void TcpSocket::Close() {
  if (socket_ != kNoSocket) closesocket(Socket(socket_));
  socket_ = kNoSocket;
}

Io TcpSocket::Fail(int code) {
  lastCode_ = code;
  lastFailure_ = FailureOf(code);
  return Io::Failed;
}

Io TcpSocket::Connect(const Endpoint& endpoint) {
  Close();
  if (!WinsockReady()) return Fail(WSANOTINITIALISED);
  const SOCKET s = ::socket(endpoint.family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return Fail(WSAGetLastError());
  socket_ = static_cast<std::uintptr_t>(s);
  // Not inherited: a command shell started later must not keep the printer's connection open.
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  u_long nonBlocking = 1;
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return Fail(WSAGetLastError());
  if (::connect(s, reinterpret_cast<const sockaddr*>(endpoint.address.data()),
                static_cast<int>(endpoint.address.size())) == 0) {
    return Io::Done;
  }
  const int code = WSAGetLastError();
  return code == WSAEWOULDBLOCK ? Io::Pending : Fail(code);
}

Io TcpSocket::WaitWritable(std::chrono::milliseconds wait) {
  const SOCKET s = Socket(socket_);
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  // Winsock reports a connect that failed in the exception set, not the write set.
  FD_SET(s, &failed);
  timeval timeout = TimeVal(wait);
  const int ready = select(0, nullptr, &writable, &failed, &timeout);
  if (ready == SOCKET_ERROR) return Fail(WSAGetLastError());
  return ready == 0 ? Io::Pending : Io::Done;
}

Io TcpSocket::WaitReadable(std::chrono::milliseconds wait) {
  const SOCKET s = Socket(socket_);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval timeout = TimeVal(wait);
  const int ready = select(0, &readable, nullptr, nullptr, &timeout);
  if (ready == SOCKET_ERROR) return Fail(WSAGetLastError());
  return ready == 0 ? Io::Pending : Io::Done;
}

Io TcpSocket::ConnectResult() {
  int error = 0;
  int size = sizeof(error);
  if (getsockopt(Socket(socket_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) !=
      0) {
    return Fail(WSAGetLastError());
  }
  return error == 0 ? Io::Done : Fail(error);
}

Io TcpSocket::Send(const char* data, std::size_t size, std::size_t& sent) {
  sent = 0;
  // One call takes at most an int's worth; the caller sends the rest in later calls.
  const int chunk = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  const int result = ::send(Socket(socket_), data, chunk, 0);
  if (result == SOCKET_ERROR) {
    const int code = WSAGetLastError();
    return code == WSAEWOULDBLOCK ? Io::Pending : Fail(code);
  }
  sent = static_cast<std::size_t>(result);
  return Io::Done;
}

Io TcpSocket::ShutdownSend() {
  return ::shutdown(Socket(socket_), SD_SEND) == 0 ? Io::Done : Fail(WSAGetLastError());
}

Io TcpSocket::Receive(char* data, std::size_t size, std::size_t& received) {
  received = 0;
  const int chunk = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  const int result = ::recv(Socket(socket_), data, chunk, 0);
  if (result == SOCKET_ERROR) {
    const int code = WSAGetLastError();
    return code == WSAEWOULDBLOCK ? Io::Pending : Fail(code);
  }
  received = static_cast<std::size_t>(result);
  return Io::Done;
}

}  // namespace kalvero::net
