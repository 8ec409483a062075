// Stands between a client and a print scheduler's socket the way a busy scheduler on a loaded
// machine answers: the header of each HTTP answer at once, what follows it a few wait slices later.
// The scheduler sends the two in separate writes, so a client meets the pause between them
// whenever the scheduler is not scheduled in time; here it meets it every time.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/fd_posix.h"
#include "support/stop_wait.h"

namespace kalvero::testing {

class SlowSchedulerRelay {
 public:
  // Several slices: a client that waits a single slice for the rest of an answer loses it.
  static constexpr std::chrono::milliseconds kPauseAfterHeader = 5 * kStopSlice;

  // Listens on `socket` and relays each connection to the scheduler listening on `scheduler`.
  SlowSchedulerRelay(const std::filesystem::path& socket, const std::filesystem::path& scheduler)
      : socket_(socket), scheduler_(scheduler) {
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = AddressOf(socket_);
    if (!listener_ ||
        bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_.get(), kBacklog) != 0) {
      throw std::runtime_error("cannot listen on " + socket_.string());
    }
    acceptor_ = std::jthread([this](std::stop_token stop) { Accept(stop); });
  }

  ~SlowSchedulerRelay() {
    acceptor_.request_stop();
    // Wakes the blocked accept, then the blocked reads.
    shutdown(listener_.get(), SHUT_RDWR);
    acceptor_.join();
    const std::lock_guard lock(mutex_);
    for (const FileDescriptor& end : ends_) shutdown(end.get(), SHUT_RDWR);
    for (std::jthread& relay : relays_) relay.request_stop();
    relays_.clear();
  }
  SlowSchedulerRelay(const SlowSchedulerRelay&) = delete;
  SlowSchedulerRelay& operator=(const SlowSchedulerRelay&) = delete;

  // The value for the dispatcher's server option.
  std::string Socket() const { return socket_.string(); }

 private:
  static constexpr int kBacklog = 8;
  static constexpr std::size_t kCopyChunk = 16 * 1024;
  static constexpr std::string_view kHeaderEnd = "\r\n\r\n";

  static sockaddr_un AddressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path)) throw std::runtime_error("path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
  }

  void Accept(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      FileDescriptor client(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) return;
      FileDescriptor scheduler(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      const sockaddr_un address = AddressOf(scheduler_);
      if (!scheduler || connect(scheduler.get(), reinterpret_cast<const sockaddr*>(&address),
                                sizeof(address)) != 0) {
        continue;
      }
      const std::lock_guard lock(mutex_);
      const int from = client.get();
      const int to = scheduler.get();
      ends_.push_back(std::move(client));
      ends_.push_back(std::move(scheduler));
      relays_.emplace_back([from, to](std::stop_token ended) { Copy(from, to, ended, false); });
      relays_.emplace_back([from, to](std::stop_token ended) { Copy(to, from, ended, true); });
    }
  }

  // Copies until `from` ends, then ends `to` for writing; with `pauseAfterHeaders`, holds what
  // follows each header's blank line for kPauseAfterHeader.
  static void Copy(int from, int to, const std::stop_token& ended, bool pauseAfterHeaders) {
    char buffer[kCopyChunk];
    std::size_t matched = 0;
    for (;;) {
      const ssize_t got = recv(from, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      std::size_t sent = 0;
      const auto count = static_cast<std::size_t>(got);
      for (std::size_t i = 0; i < count; ++i) {
        if (!pauseAfterHeaders) break;
        matched = buffer[i] == kHeaderEnd[matched] ? matched + 1 : (buffer[i] == '\r' ? 1 : 0);
        if (matched < kHeaderEnd.size()) continue;
        matched = 0;
        if (!SendAll(to, buffer + sent, i + 1 - sent)) return;
        sent = i + 1;
        WaitUnlessStopped(kPauseAfterHeader, ended);
      }
      if (!SendAll(to, buffer + sent, count - sent)) return;
    }
    shutdown(to, SHUT_WR);
  }

  static bool SendAll(int to, const char* bytes, std::size_t length) {
    while (length > 0) {
      const ssize_t put = send(to, bytes, length, MSG_NOSIGNAL);
      if (put <= 0) return false;
      bytes += put;
      length -= static_cast<std::size_t>(put);
    }
    return true;
  }

  std::filesystem::path socket_;
  std::filesystem::path scheduler_;
  FileDescriptor listener_;
  std::mutex mutex_;
  // Both ends of every connection, kept open until the relay goes.
  std::vector<FileDescriptor> ends_;
  std::vector<std::jthread> relays_;
  std::jthread acceptor_;
};

}  // namespace kalvero::testing
