// The two ways Linux tells whether a file is open for writing, apart so that a test can run each.
#pragma once

#include <filesystem>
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

class PosixWriterCheck final : public WriterCheck {
 public:
  explicit PosixWriterCheck(WriterLookup lookup = WriterLookup::LeaseThenProcesses)
      : lookup_(lookup) {}
  bool IsOpenForWriting(const std::filesystem::path& file) override;

 private:
  WriterLookup lookup_;
};

}  // namespace kalvero
