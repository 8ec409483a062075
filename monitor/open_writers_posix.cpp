// Writers of a label on Linux. A rename does not stop a writer that keeps its file open (it goes
// on writing into the claimed file), so a label is only claimed once nobody holds it open for
// writing.
#include "monitor/open_writers_posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <system_error>

#include "monitor/fd_posix.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

constexpr char kProcFolder[] = "/proc";
constexpr char kFlagsField[] = "flags:";
// The signal a lease break would send to this process in the instant it holds the lease. The
// default, SIGIO, ends a process; SIGURG's default is to ignore it, and nothing here handles it.
constexpr int kLeaseBreakSignal = SIGURG;

bool IsProcessId(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// True when /proc/<pid>/fdinfo/<fd> says the descriptor was opened for writing.
bool OpenedForWriting(const fs::path& fdinfo) {
  std::ifstream in(fdinfo);
  std::string field;
  while (in >> field) {
    if (field != kFlagsField) continue;
    std::string octal;
    if (!(in >> octal)) return false;
    try {
      const unsigned long flags = std::stoul(octal, nullptr, 8);
      return (flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR;
    } catch (const std::exception&) {
      return false;
    }
  }
  return false;
}

}  // namespace

std::optional<bool> OpenForWritingByLease(const fs::path& file) {
  // O_NONBLOCK: an open that meets another process's write lease fails at once instead of
  // waiting for that lease to be broken.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    // A write lease is held only by a process that has the file open, alone.
    if (errno == EWOULDBLOCK) return true;
    return std::nullopt;
  }
  if (::fcntl(fd.get(), F_SETSIG, kLeaseBreakSignal) != 0) return std::nullopt;
  if (::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0) {
    // Released at once: a writer opening the file meanwhile waits only for this call.
    ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
    return false;
  }
  if (errno == EAGAIN) return true;
  // EACCES/EPERM: not the file's owner and no CAP_LEASE; EINVAL: the filesystem grants none.
  return std::nullopt;
}

bool OpenForWritingByProcesses(const fs::path& file) {
  struct stat target {};
  if (::stat(file.c_str(), &target) != 0) return false;
  std::error_code error;
  for (fs::directory_iterator process(kProcFolder, error), end; !error && process != end;
       process.increment(error)) {
    if (!IsProcessId(process->path().filename().string())) continue;
    // Another user's process, or one that has ended: nothing to see.
    std::error_code fdError;
    for (fs::directory_iterator fd(process->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
         fd.increment(fdError)) {
      struct stat opened {};
      if (::stat(fd->path().c_str(), &opened) != 0) continue;
      if (opened.st_dev != target.st_dev || opened.st_ino != target.st_ino) continue;
      if (OpenedForWriting(process->path() / "fdinfo" / fd->path().filename())) return true;
    }
  }
  return false;
}

bool PosixWriterCheck::IsOpenForWriting(const fs::path& file) {
  // The lease is the kernel's own answer and sees every user's processes; the process table is
  // what remains where the lease is refused (a label of another user, a network filesystem).
  if (lookup_ == WriterLookup::LeaseThenProcesses) {
    if (const std::optional<bool> leased = OpenForWritingByLease(file)) return *leased;
  }
  return OpenForWritingByProcesses(file);
}

WriterCheck& SystemWriterCheck() {
  static PosixWriterCheck check;
  return check;
}

bool IsHeldByAnotherProgram(const std::error_code&) {
  // A rename on Linux never waits for the programs that hold the file open.
  return false;
}

}  // namespace kalvero
