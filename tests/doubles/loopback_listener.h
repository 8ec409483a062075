// A network printer on this machine's loopback address (127.0.0.1 or ::1, never another): it
// reads every byte until the sender closes, or never reads at all. The same BSD socket calls under
// Winsock and POSIX; the few differences are named once below.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace kalvero::testing {

#ifdef _WIN32
using NativeSocket = SOCKET;
inline constexpr NativeSocket kNoNativeSocket = INVALID_SOCKET;
inline void CloseNativeSocket(NativeSocket s) {
  closesocket(s);
}
inline bool StartSockets() {
  WSADATA data{};
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
inline int PollSockets(WSAPOLLFD* entries, ULONG count, int ms) {
  return WSAPoll(entries, count, ms);
}
using PollEntry = WSAPOLLFD;
#else
using NativeSocket = int;
inline constexpr NativeSocket kNoNativeSocket = -1;
inline void CloseNativeSocket(NativeSocket s) {
  ::close(s);
}
inline bool StartSockets() {
  return true;
}
inline int PollSockets(pollfd* entries, nfds_t count, int ms) {
  return ::poll(entries, count, ms);
}
using PollEntry = pollfd;
#endif

// How often the listener's thread looks at its stop mark while it waits.
inline constexpr int kListenerPollMs = 50;

// True when `s` has something to read (or a connection to accept) within the poll interval.
inline bool Readable(NativeSocket s) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval wait{0, kListenerPollMs * 1000};
  return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &wait) > 0;
}

// The receive buffer of a listener that holds its connection unread: small, so that what the
// sender hands over beyond it waits in the sender's own system, where a reset drops it.
inline constexpr int kHeldReceiveBuffer = 4 * 1024;

class LoopbackListener {
 public:
  // ReadAll: accepts and reads to the end. NeverRead: never even accepts. Held: accepts, then
  // reads nothing until ReadNow, like a printer that took the connection and stopped. Unclosed:
  // reads to the end, then keeps its side open, like a printer that never confirms the end.
  enum class Mode { ReadAll, NeverRead, Held, Unclosed };
  static constexpr bool kIpv4 = false;
  static constexpr bool kIpv6 = true;

  LoopbackListener(bool ipv6, Mode mode) {
    if (!StartSockets()) return;
    listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == kNoNativeSocket) return;
    sockaddr_storage address{};
    socklen_t size = 0;
    if (ipv6) {
      auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
      in6.sin6_family = AF_INET6;
      in6.sin6_addr = in6addr_loopback;
      size = sizeof(in6);
    } else {
      auto& in4 = reinterpret_cast<sockaddr_in&>(address);
      in4.sin_family = AF_INET;
      in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof(in4);
    }
    if (mode == Mode::Held) {
      // Inherited by the accepted connection; set before listening, as the window depends on it.
      const int size = kHeldReceiveBuffer;
      setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size),
                 sizeof(size));
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      CloseNativeSocket(listener_);
      listener_ = kNoNativeSocket;
      return;
    }
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                       : reinterpret_cast<sockaddr_in&>(address).sin_port);
    // Never read: the connection waits in the queue, unaccepted, and the system's buffers fill.
    if (mode != Mode::NeverRead) thread_ = std::thread([this, mode] { ReadAll(mode); });
  }
  ~LoopbackListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (unclosed_ != kNoNativeSocket) CloseNativeSocket(unclosed_);
    if (listener_ != kNoNativeSocket) CloseNativeSocket(listener_);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool ok() const { return listener_ != kNoNativeSocket; }
  std::uint16_t port() const { return port_; }
  // Everything the one connection sent, once the sender has closed it.
  std::string Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }
  // Whether the sender reset the connection an Unclosed listener still holds, waiting at most
  // `within` for it: a connection closed in order never shows a hang-up on this side, which has
  // not closed.
  bool ResetSeen(std::chrono::milliseconds within) {
    Received();
    if (unclosed_ == kNoNativeSocket) return false;
    PollEntry entry{};
    entry.fd = unclosed_;
    entry.events = 0;
    return PollSockets(&entry, 1, static_cast<int>(within.count())) > 0 &&
           (entry.revents & (POLLHUP | POLLERR)) != 0;
  }
  // A held connection starts reading now, to its end or its reset.
  void ReadNow() { readNow_ = true; }
  // Whether a held connection has bytes waiting, unread: the sender is under way.
  bool TookBytes() const { return tookBytes_; }
  // A port nobody listens on: this one, after the listener has gone.
  std::uint16_t CloseAndKeepPort() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    CloseNativeSocket(listener_);
    listener_ = kNoNativeSocket;
    return port_;
  }

 private:
  void ReadAll(Mode mode) {
    while (!stop_ && !Readable(listener_)) {
    }
    if (stop_) return;
    const NativeSocket peer = ::accept(listener_, nullptr, nullptr);
    if (peer == kNoNativeSocket) return;
    while (mode == Mode::Held && !stop_ && !readNow_) {
      if (tookBytes_ || !Readable(peer)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kListenerPollMs));
      } else {
        tookBytes_ = true;
      }
    }
    char buffer[64 * 1024];
    while (!stop_) {
      if (!Readable(peer)) continue;
      const int got = static_cast<int>(::recv(peer, buffer, sizeof(buffer), 0));
      if (got <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    // Closing after the sender's end: the printer has read everything.
    if (mode == Mode::Unclosed) {
      unclosed_ = peer;
    } else {
      CloseNativeSocket(peer);
    }
  }

  NativeSocket listener_ = kNoNativeSocket;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> readNow_{false};
  std::atomic<bool> tookBytes_{false};
  std::thread thread_;
  std::string received_;
  // The connection an Unclosed listener keeps, once read to its end.
  NativeSocket unclosed_ = kNoNativeSocket;
};

}  // namespace kalvero::testing
