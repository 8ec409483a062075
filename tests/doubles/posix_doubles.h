// Doubles for printer devices on Linux: a FIFO stands in for /dev/usb/lp0, and a dispatch can
// run as an unprivileged user so that file modes count even when the tests run as root.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "../unprivileged_user.h"
#include "printers/dispatcher.h"
#include "support/fd_posix.h"

namespace kalvero::testing {

// The reading end of a FIFO, open before the dispatch starts (a FIFO without a reader refuses
// a non-blocking writer). What it does with the bytes is the printer's behaviour.
class FifoReader {
 public:
  enum class Mode {
    ReadAll,    // a printer that takes everything
    NeverRead,  // a printer that takes nothing: the pipe fills and writes stall
    CloseAfter  // a printer that goes away after `limit` bytes
  };

  FifoReader(const std::filesystem::path& fifo, Mode mode, std::size_t limit = 0) {
    if (mkfifo(fifo.c_str(), 0600) != 0 && errno != EEXIST) {
      throw std::runtime_error("mkfifo failed");
    }
    fd_.reset(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_) throw std::runtime_error("cannot open the FIFO for reading");
    if (mode != Mode::NeverRead) thread_ = std::thread([this, mode, limit] { Read(mode, limit); });
  }
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Whether bytes wait in the FIFO, unread: a writer has opened it and is under way.
  bool HoldsBytes() const {
    pollfd entry{fd_.get(), POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
  }

  // Everything read, once the writer has closed (or the reader has gone).
  const std::string& Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Read(Mode mode, std::size_t limit) {
    char buffer[4096];
    for (;;) {
      // Until a writer has come and gone, Linux reports no hang-up for a FIFO: this waits.
      pollfd entry{fd_.get(), POLLIN, 0};
      if (poll(&entry, 1, -1) < 0 && errno != EINTR) return;
      std::size_t wanted = sizeof(buffer);
      if (mode == Mode::CloseAfter) wanted = std::min(wanted, limit - received_.size());
      const ssize_t got = read(fd_.get(), buffer, wanted);
      if (got == 0) return;
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return;
      }
      received_.append(buffer, static_cast<std::size_t>(got));
      if (mode == Mode::CloseAfter && received_.size() >= limit) {
        fd_.reset();
        return;
      }
    }
  }

  FileDescriptor fd_;
  std::thread thread_;
  std::string received_;
};

// Runs `dispatch` as the unprivileged user "nobody" when this process is root (see
// unprivileged_user.h); otherwise here, where the file modes already apply.
inline DispatchResult DispatchAsUnprivilegedUser(const std::function<DispatchResult()>& dispatch) {
  const std::optional<std::string> text = RunAsUnprivilegedUser([&] {
    const DispatchResult result = dispatch();
    return std::to_string(static_cast<int>(result.outcome)) + "\n" + result.reason;
  });
  if (!text) return dispatch();
  const auto newline = text->find('\n');
  return {static_cast<DispatchOutcome>(std::stoi(text->substr(0, newline))),
          text->substr(newline + 1)};
}

}  // namespace kalvero::testing
