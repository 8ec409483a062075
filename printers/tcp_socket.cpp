// The parts of a TCP socket that are the same on every system; the system calls are in
// tcp_socket_win.cpp and tcp_socket_posix.cpp.
#include "printers/tcp_socket.h"

#include <utility>

namespace kalvero::net {

TcpSocket::~TcpSocket() {
  Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : socket_(std::exchange(other.socket_, kNoSocket)),
      lastFailure_(other.lastFailure_),
      lastCode_(other.lastCode_) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  if (this != &other) {
    Close();
    socket_ = std::exchange(other.socket_, kNoSocket);
    lastFailure_ = other.lastFailure_;
    lastCode_ = other.lastCode_;
  }
  return *this;
}

}  // namespace kalvero::net
