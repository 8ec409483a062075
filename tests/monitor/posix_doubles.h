// Doubles for printer devices on Linux: a FIFO stands in for /dev/usb/lp0, and a forked child
// runs code as an unprivileged user so that file modes count even when the tests run as root.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "monitor/fd_posix.h"
#include "monitor/platform.h"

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

// Runs `dispatch` in a forked child as the unprivileged user "nobody" and brings its result
// back. Root ignores file modes, so only another user meets the permission errors a real
// operator meets. Empty when this process may not change its user (not root).
inline std::optional<DispatchResult> AsUnprivilegedUser(
    const std::function<DispatchResult()>& dispatch) {
  if (geteuid() != 0) return std::nullopt;
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return std::nullopt;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  FileDescriptor readEnd(fds[0]);
  FileDescriptor writeEnd(fds[1]);
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    const DispatchResult result = dispatch();
    const std::string message =
        std::to_string(static_cast<int>(result.outcome)) + "\n" + result.reason;
    const ssize_t ignored = write(writeEnd.get(), message.data(), message.size());
    static_cast<void>(ignored);
    _exit(0);
  }
  writeEnd.reset();
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = read(readEnd.get(), buffer, sizeof(buffer))) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    message.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto newline = message.find('\n');
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || newline == std::string::npos) {
    throw std::runtime_error("the unprivileged child failed");
  }
  return DispatchResult{static_cast<DispatchOutcome>(std::stoi(message.substr(0, newline))),
                        message.substr(newline + 1)};
}

}  // namespace kalvero::testing
