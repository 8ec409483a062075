// The ways Linux tells whether a file is open for writing, apart so that a test can run each.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "monitor/open_writers.h"

namespace kalvero {

// A read lease is refused while anyone holds the file open for writing: the kernel's own count,
// which sees every process. It needs the caller to own the file or to have CAP_LEASE, and a
// filesystem that grants leases (some network filesystems do not). Nullopt when it cannot be
// taken here; the lease is released at once.
std::optional<bool> OpenForWritingByLease(const std::filesystem::path& file);

// The descriptors in /proc/<pid>/fd of the processes this one may look into (its own user's;
// every one for root) that name the same file and were opened for writing. A writer of another
// user stays unseen when this process is not root.
bool OpenForWritingByProcesses(const std::filesystem::path& file);

enum class WriterLookup {
  LeaseThenProcesses,  // the lease where it can be taken, the processes elsewhere
  ProcessesOnly,
};

// The writes into the monitored folder's files as inotify reports them, for every process
// whatever its user: a file written to (IN_MODIFY) and not closed since (IN_CLOSE_WRITE) is still
// held by its writer. This is what sees another user's writer, where the lease is refused (not the
// file's owner) and that user's /proc/<pid>/fd is closed to this one. It knows only what happened
// since the folder has been watched; before that (and after the system dropped events) the other
// two ways decide alone.
class FolderWrites {
 public:
  FolderWrites();
  ~FolderWrites();
  FolderWrites(const FolderWrites&) = delete;
  FolderWrites& operator=(const FolderWrites&) = delete;

  void Watch(const std::filesystem::path& folder);
  // True when `file`, in the watched folder, was written to and not closed since.
  bool WrittenAndStillOpen(const std::filesystem::path& file);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class PosixWriterCheck final : public WriterCheck {
 public:
  explicit PosixWriterCheck(WriterLookup lookup = WriterLookup::LeaseThenProcesses)
      : lookup_(lookup) {}
  bool IsOpenForWriting(const std::filesystem::path& file) override;
  void WatchFolder(const std::filesystem::path& folder) override { writes_.Watch(folder); }

 private:
  WriterLookup lookup_;
  FolderWrites writes_;
};

}  // namespace kalvero
