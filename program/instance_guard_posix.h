// The single-instance guard on Linux: an exclusive flock(2) on a per-user lock file that the
// first copy of the program holds until it ends. The kernel drops the lock the instant the
// process ends, however it ends (kill -9 included), so no stale lock is ever left behind.
//
// The lock's place depends on the user alone and lies where no other user can create anything:
// every session of the user (a desktop, an ssh login, a service) finds the same file, and no file
// planted by someone else keeps the program from starting.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/fd_posix.h"

namespace kalvero {

// The lock file is named after this (the name of the program's mutex on Windows).
inline constexpr char kInstanceLockName[] = "KALVERO_ASSISTENTE_ARGOX";

struct InstanceLockPlace {
  // The runtime folder the system makes for the user at login (/run/user/<uid>). Used only when
  // it is a real folder of this user that nobody else may write to.
  std::filesystem::path runtimeFolder;
  // Otherwise this folder of the program inside the user's own cache folder, made by the guard
  // for this user alone. When it cannot be made (no home), an abstract socket name of the user's
  // takes the lock's place.
  std::filesystem::path cacheFolder;
};

// The place for the user `uid` whose home (from the password database) is `home`.
InstanceLockPlace LockPlaceOf(uid_t uid, const std::filesystem::path& home);

// The place for the current user. Taken from the user id and the password database only: the
// environment ($XDG_RUNTIME_DIR, $HOME) differs between the sessions of one user, and two copies
// reading it could each take a lock of their own.
InstanceLockPlace UserLockPlace();

// The lock file for `name` at `place`.
std::filesystem::path InstanceLockFile(std::string_view name, const InstanceLockPlace& place);

class InstanceGuard {
 public:
  // Opens (creating it, and its folder in the cache, if needed) the lock file, close-on-exec so
  // no program started later keeps the lock alive, and tries to take the lock without waiting. A
  // lock file that is a symbolic link, belongs to another user or has other names is not used,
  // nor a cache folder that is not this user's alone.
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
  // The lock of an account with no folder of its own to hold a lock file (neither a runtime
  // folder nor a home, as some service accounts): an abstract Unix socket named after the lock
  // and the user id, which the kernel drops the instant the process ends, as it drops a flock.
  // Any user could bind such a name first: the holder's credentials tell a copy of this user from
  // someone else.
  void TakeAbstractName(std::string_view name);

  FileDescriptor lock_;
  bool anotherCopyRuns_ = true;
  std::string problem_;
};

// True when the program must not go on because another copy runs (or the lock could not be
// had). The copy that may run keeps the lock until the process ends.
bool JaEstaEmExecucao(std::string_view name = kInstanceLockName);

}  // namespace kalvero
