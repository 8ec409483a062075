// Writers of a label on Linux. A rename does not stop a writer that keeps its file open (it goes
// on writing into the claimed file), so a label is only claimed once nobody holds it open for
// writing.
#include "monitor/open_writers_posix.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "support/fd_posix.h"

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

// What the folder's watch reports: the writes and closes of its files, the names that leave or
// arrive whole, and the folder itself going away. Events inside the subfolders are not reported.
constexpr std::uint32_t kWatchedEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                         IN_EXCL_UNLINK;
// Room for many events per read; the kernel merges repeated writes to one file into one event.
constexpr std::size_t kEventBufferBytes = 64 * 1024;

struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> IdentityOf(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return FolderIdentity{info.st_dev, info.st_ino};
}

}  // namespace

struct FolderWrites::State {
  std::mutex mutex;
  FileDescriptor inotify;
  int watch = -1;
  std::optional<FolderIdentity> folder;
  // The names written to and not closed since the watch began.
  std::set<std::string> open;
  alignas(inotify_event) char buffer[kEventBufferBytes];

  void Forget() {
    if (watch >= 0) ::inotify_rm_watch(inotify.get(), watch);
    watch = -1;
    folder.reset();
    open.clear();
  }

  // Takes in what the system reported since the last time; never waits.
  void Drain() {
    if (!inotify) return;
    for (;;) {
      const ssize_t got = ::read(inotify.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const std::string name(event.len ? buffer + at + sizeof event : "");
        at += static_cast<ssize_t>(sizeof event + event.len);
        Take(event, name.c_str());
      }
    }
  }

  void Take(const inotify_event& event, const char* name) {
    if (event.mask & IN_Q_OVERFLOW) {
      // Writes were lost: what is known of them is not known any more; the next write tells.
      open.clear();
      return;
    }
    if (event.wd != watch) return;
    if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
      // The folder went (or was moved away): the next pass watches what is at its name then.
      Forget();
      return;
    }
    if (event.mask & IN_MODIFY) {
      open.insert(name);
    } else if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE)) {
      // Closed after its writes, gone, or arrived whole under this name.
      open.erase(name);
    }
  }
};

FolderWrites::FolderWrites() : state_(std::make_unique<State>()) {}
FolderWrites::~FolderWrites() = default;

void FolderWrites::Watch(const fs::path& folder) {
  const std::lock_guard lock(state_->mutex);
  if (!state_->inotify) {
    state_->inotify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // Without inotify (no instance left for this user) the other two ways decide alone.
    if (!state_->inotify) return;
  }
  state_->Drain();
  // The same folder gives the same watch back, with what it saw; another one starts afresh.
  const int watch = ::inotify_add_watch(state_->inotify.get(), folder.c_str(), kWatchedEvents);
  if (watch == state_->watch) return;
  state_->Forget();
  if (watch < 0) return;
  state_->watch = watch;
  state_->folder = IdentityOf(folder);
}

bool FolderWrites::WrittenAndStillOpen(const fs::path& file) {
  const std::lock_guard lock(state_->mutex);
  if (state_->watch < 0) return false;
  state_->Drain();
  if (state_->watch < 0 || !state_->folder) return false;
  if (IdentityOf(file.parent_path()) != state_->folder) return false;
  return state_->open.contains(file.filename().native());
}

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
  // A writer that wrote and holds the file is seen by the folder's watch whoever it is.
  if (writes_.WrittenAndStillOpen(file)) return true;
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
