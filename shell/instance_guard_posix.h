// The single-instance guard on Linux: an exclusive flock(2) on a per-user lock file that the
// first copy of the program holds until it ends. The kernel drops the lock the instant the
// process ends, however it ends (kill -9 included), so no stale lock is ever left behind.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "monitor/fd_posix.h"

namespace kalvero {

// The lock file is named after this (the name of the program's mutex on Windows).
inline constexpr char kInstanceLockName[] = "KALVERO_ASSISTENTE_ARGOX";
// Where the lock goes when the user has no private runtime folder; shared by every user.
inline const std::filesystem::path kSharedTempFolder = "/tmp";

struct InstanceLockPlace {
  // The user's private runtime folder ($XDG_RUNTIME_DIR). Used only when it is an absolute path
  // to a folder of this user that nobody else may write to.
  std::filesystem::path runtimeFolder;
  // The fallback, a folder every user writes to: the file name there carries the user id.
  std::filesystem::path sharedFolder = kSharedTempFolder;
};

// The place for the current user: $XDG_RUNTIME_DIR, else the shared temporary folder.
InstanceLockPlace UserLockPlace();

// The lock file for `name` at `place`.
std::filesystem::path InstanceLockFile(std::string_view name, const InstanceLockPlace& place);

class InstanceGuard {
 public:
  // Opens (creating it if needed) the lock file, close-on-exec so no program started later
  // keeps the lock alive, and tries to take the lock without waiting. In the shared folder, a
  // lock file that is a symbolic link, belongs to another user or has other names is not used:
  // another user could otherwise make this copy write through it or hold its lock.
  explicit InstanceGuard(std::string_view name = kInstanceLockName,
                         const InstanceLockPlace& place = UserLockPlace());

  // True when another copy holds the lock, or when the lock could not be had at all.
  bool AnotherCopyRuns() const { return anotherCopyRuns_; }
  // True while this guard holds the lock (the copy that may run).
  bool HoldsLock() const { return static_cast<bool>(lock_) && !anotherCopyRuns_; }
  // Why the lock could not be had when no other copy holds it, in Brazilian Portuguese for the
  // log; empty when another copy runs or the lock is held.
  const std::string& Problem() const { return problem_; }
  // Gives the lock up to the process: it ends with the process.
  void KeepUntilProcessEnds() { lock_.release(); }

 private:
  FileDescriptor lock_;
  bool anotherCopyRuns_ = true;
  std::string problem_;
};

// True when the program must not go on because another copy runs (or the lock could not be
// had). The copy that may run keeps the lock until the process ends.
bool JaEstaEmExecucao(std::string_view name = kInstanceLockName);

}  // namespace kalvero
