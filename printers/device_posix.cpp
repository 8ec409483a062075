#include "printers/device_posix.h"
#include "printers/target.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "printers/reasons.h"
#include "support/fd_posix.h"
#include "support/path_text.h"
#include "support/stop_wait.h"

namespace kalvero {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// The parallel port driver cannot be polled (it always reports "ready") and answers a busy
// printer with EAGAIN: the next try waits this long instead of spinning.
constexpr std::chrono::milliseconds kBusyRetry{20};
// Room for the group entry of getgrgid_r when the system does not suggest a size.
constexpr std::size_t kGroupBufferSize = 4096;
// The administrator's group: naming it would advise giving the user full rights.
constexpr gid_t kRootGroup = 0;

// What a device that did not take the label in time failed to do.
constexpr char kNotReceived[] = "não recebeu a etiqueta";

std::string DeviceSubject(const std::string& device) {
  return TargetSubject(DeviceFile{device});
}

// The group whose members may write to the device, when its mode gives the group that right:
// USB and parallel printers are root:lp 0660, and joining "lp" is the usual fix.
std::string WritingGroup(const struct stat& device) {
  if ((device.st_mode & S_IWGRP) == 0 || device.st_gid == kRootGroup) return {};
  const long suggested = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : kGroupBufferSize);
  struct group entry {};
  struct group* found = nullptr;
  if (getgrgid_r(device.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return {};
  }
  return found->gr_name;
}

std::string PermissionReason(const std::string& device, const struct stat& status) {
  std::string reason = "sem permissão para gravar em " + device;
  const std::string group = WritingGroup(status);
  if (!group.empty()) reason += ": o usuário precisa estar no grupo " + group;
  return reason;
}

DispatchResult OpenFailure(int error, const std::string& device, const struct stat& status) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return {DispatchOutcome::NotStarted, PermissionReason(device, status)};
    case ENOENT:
      return {DispatchOutcome::NotStarted, "o dispositivo " + device + " não existe"};
    case ENXIO:
    case ENODEV:
      // A device file whose printer is off or unplugged, or a pipe nobody reads.
      return {DispatchOutcome::NotStarted,
              "nenhuma impressora responde em " + device + " (desligada ou desconectada)"};
    case EBUSY:
      return {DispatchOutcome::NotStarted,
              "o dispositivo " + device + " está em uso por outro programa"};
    default:
      return {DispatchOutcome::NotStarted,
              "não foi possível abrir o dispositivo " + device + CodeText(error)};
  }
}

DispatchResult WriteFailure(int error, const std::string& device) {
  switch (error) {
    case EPIPE:
      return {DispatchOutcome::Failed,
              "o dispositivo " + device + " fechou antes de receber a etiqueta inteira"};
    case ENOSPC:
      // What the printer drivers report for a printer out of paper.
      return {DispatchOutcome::Failed, "a impressora em " + device + " está sem papel"};
    case EIO:
      return {DispatchOutcome::Failed, "erro de comunicação com a impressora em " + device};
    default:
      return {DispatchOutcome::Failed, "falha ao gravar em " + device + CodeText(error)};
  }
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the program. Blocked
// in the dispatching thread only, the write fails with EPIPE instead; the signal is thread
// directed, so nothing else in the process changes. Any pending one is taken off afterwards.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  }
  ~SigpipeBlock() {
    const timespec noWait{};
    while (sigtimedwait(&set_, nullptr, &noWait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t set_{};
  sigset_t previous_{};
};

// Waits until the device may take more bytes, or the label is given up (false).
bool WaitUntilWritable(int device, const std::stop_token& stop, const Deadline& deadline) {
  while (!GivenUp(stop, deadline)) {
    pollfd entry{device, POLLOUT, 0};
    const int ready = poll(&entry, 1, static_cast<int>(StopSlice(deadline.Remaining()).count()));
    // An error or hang-up is reported by the write that follows, with its cause.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;
  }
  return false;
}

// Copies the whole label to the device. Given up, the copy stops at once; the caller then names
// the deadline that passed.
DispatchResult CopyToDevice(const std::filesystem::path& file, const std::filesystem::path& path,
                            const std::stop_token& stop, const Deadline& deadline) {
  const SigpipeBlock sigpipeBlock;
  const std::string device = TextFromPath(path);

  FileDescriptor label(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!label) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return {DispatchOutcome::Gone, kReasonGone};
    return {DispatchOutcome::Failed, std::string(kReasonUnreadable) + CodeText(error)};
  }

  // The device must exist already: a missing port is a failure, never a new file.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    const int error = errno;
    return OpenFailure(error == ENOTDIR ? ENOENT : error, device, status);
  }
  if (S_ISDIR(status.st_mode)) {
    return {DispatchOutcome::NotStarted, device + " é uma pasta, não um dispositivo"};
  }
  // Non-blocking, so that a printer that takes nothing never holds the thread past a stop
  // request. Appending matters only for a plain file used as a capture: each label is kept.
  FileDescriptor out(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_APPEND | O_CLOEXEC));
  if (!out) return OpenFailure(errno, device, status);

  std::vector<char> buffer(kChunkSize);
  for (;;) {
    const ssize_t got = read(label.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return {DispatchOutcome::Failed, std::string(kReasonUnreadable) + CodeText(errno)};
    }
    if (got == 0) break;
    std::size_t sent = 0;
    while (sent < static_cast<std::size_t>(got)) {
      if (!WaitUntilWritable(out.get(), stop, deadline)) {
        return {DispatchOutcome::Failed, DeviceSubject(device) + " " + kNotReceived};
      }
      const ssize_t written = write(out.get(), buffer.data() + sent, got - sent);
      if (written >= 0) {
        sent += static_cast<std::size_t>(written);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        WaitUnlessStopped(kBusyRetry, stop);
        continue;
      }
      return WriteFailure(errno, device);
    }
  }
  if (::close(out.release()) != 0 && errno != EINTR) return WriteFailure(errno, device);
  return {DispatchOutcome::Printed, {}};
}

}  // namespace

DispatchResult DeviceDispatcher::Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                          const Deadline& deadline) {
  const std::filesystem::path device = options_.device;
  const DispatchResult result = CopyToDevice(file, device, stop, deadline);
  // A copy that took its last byte as its time ran out was printed all the same.
  if (result.outcome == DispatchOutcome::Printed || !GivenUp(stop, deadline)) return result;
  return {DispatchOutcome::Failed,
          deadline.GiveUpReason(DeviceSubject(TextFromPath(device)), kNotReceived)};
}

std::string DeviceDispatcher::Subject() const {
  return DeviceSubject(TextFromPath(options_.device));
}

}  // namespace kalvero
