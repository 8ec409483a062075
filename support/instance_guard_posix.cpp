#include "support/instance_guard_posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <system_error>
#include <vector>

namespace kalvero {

namespace {

// Where systemd-logind (and elogind) make each user's runtime folder: /run/user/<uid>.
constexpr char kRuntimeFoldersRoot[] = "/run/user";
// The user's cache folder inside the home (the XDG default; $XDG_CACHE_HOME is the environment's
// and is not read) and the program's folder inside it.
constexpr char kCacheFolderInHome[] = ".cache";
constexpr char kProgramCacheFolder[] = "kalveroMonitorArgox";
constexpr char kLockExtension[] = ".lock";
// Read and write for the owner only: the file holds nothing, but nobody else needs it.
constexpr mode_t kLockFileMode = 0600;
// The program's cache folder: the owner's alone.
constexpr mode_t kPrivateFolderMode = 0700;
// Rights of the group and the others on a folder or file.
constexpr mode_t kRightsOfOthers = 0077;
// The abstract socket name of the lock of an account with no folder of its own (see
// TakeAbstractName): "<prefix><lock name>/<uid>" after the leading NUL of an abstract name.
constexpr char kAbstractNamePrefix[] = "kalveroMonitorArgox/";
// Checks by later copies wait in the holder's queue, never accepted: room for a few at a time; a
// full queue answers EAGAIN, which only a holder causes.
constexpr int kAbstractNameBacklog = 8;
// Room for the password entry when the system does not suggest a size.
constexpr std::size_t kPasswordEntrySize = 16384;

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// An absolute path to a real folder (not a link to one) of this user, closed to everyone else.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty() || !folder.is_absolute()) return false;
  struct stat status {};
  return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == geteuid() && (status.st_mode & kRightsOfOthers) == 0;
}

// The home the password database gives the user; empty when there is none.
std::filesystem::path HomeOf(uid_t uid) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested)
                                         : kPasswordEntrySize);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return {};
  }
  return found->pw_dir;
}

enum class CacheFolder {
  Ready,
  // No home, or one where nothing can be made (a service account's /nonexistent).
  CannotBeMade,
  // It exists, but is a link or open to others: someone else may have made it.
  NotPrivate,
};

// Makes the program's cache folder for this user alone (its parents as the user's umask makes
// them).
CacheFolder PrepareCacheFolder(const std::filesystem::path& folder) {
  if (folder.empty() || !folder.is_absolute()) return CacheFolder::CannotBeMade;
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
    return CacheFolder::CannotBeMade;
  }
  return IsPrivateFolder(folder) ? CacheFolder::Ready : CacheFolder::NotPrivate;
}

}  // namespace

InstanceLockPlace LockPlaceOf(uid_t uid, const std::filesystem::path& home) {
  InstanceLockPlace place;
  place.runtimeFolder = std::filesystem::path(kRuntimeFoldersRoot) / std::to_string(uid);
  if (!home.empty()) place.cacheFolder = home / kCacheFolderInHome / kProgramCacheFolder;
  return place;
}

InstanceLockPlace UserLockPlace() {
  return LockPlaceOf(geteuid(), HomeOf(geteuid()));
}

std::filesystem::path InstanceLockFile(std::string_view name, const InstanceLockPlace& place) {
  const std::string file = std::string(name) + kLockExtension;
  return (IsPrivateFolder(place.runtimeFolder) ? place.runtimeFolder : place.cacheFolder) / file;
}

InstanceGuard::InstanceGuard(std::string_view name, const InstanceLockPlace& place) {
  if (!IsPrivateFolder(place.runtimeFolder)) {
    switch (PrepareCacheFolder(place.cacheFolder)) {
      case CacheFolder::Ready:
        break;
      case CacheFolder::CannotBeMade:
        TakeAbstractName(name);
        return;
      case CacheFolder::NotPrivate:
        problem_ = "a pasta " + PathText(place.cacheFolder) + " não é só deste usuário";
        return;
    }
  }
  const std::filesystem::path file = InstanceLockFile(name, place);
  const std::string text = PathText(file);
  // No following of a link; non-blocking so that a FIFO in its place cannot hold the start.
  lock_.reset(open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                   kLockFileMode));
  if (!lock_) {
    problem_ = errno == ELOOP ? "o arquivo de trava " + text + " é um link simbólico"
                              : "não foi possível abrir o arquivo de trava " + text + " (código " +
                                    std::to_string(errno) + ")";
    return;
  }
  struct stat status {};
  if (fstat(lock_.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
      status.st_nlink != 1) {
    lock_.reset();
    problem_ = "o arquivo de trava " + text + " não é um arquivo comum só deste usuário";
    return;
  }
  if (flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    lock_.reset();
    if (error != EWOULDBLOCK) {
      problem_ = "não foi possível travar " + text + " (código " + std::to_string(error) + ")";
    }
    return;
  }
  anotherCopyRuns_ = false;
}

void InstanceGuard::TakeAbstractName(std::string_view name) {
  const uid_t uid = geteuid();
  const std::string text =
      std::string(kAbstractNamePrefix) + std::string(name) + "/" + std::to_string(uid);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (text.size() + 1 > sizeof(address.sun_path)) {
    problem_ = "o nome de trava " + text + " é longo demais";
    return;
  }
  // sun_path[0] stays NUL: an abstract name, no file anywhere.
  text.copy(address.sun_path + 1, text.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + text.size());
  const auto* generic = reinterpret_cast<const sockaddr*>(&address);

  FileDescriptor holder(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (holder && bind(holder.get(), generic, length) == 0 &&
      listen(holder.get(), kAbstractNameBacklog) == 0) {
    lock_ = std::move(holder);
    anotherCopyRuns_ = false;
    return;
  }
  const int bindError = errno;
  if (bindError != EADDRINUSE) {
    problem_ = "não foi possível travar " + text + " (código " + std::to_string(bindError) + ")";
    return;
  }
  // Held already: by another copy of this user, or taken first by another user.
  FileDescriptor check(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!check) return;
  if (connect(check.get(), generic, length) != 0) {
    if (errno != EAGAIN) {
      problem_ =
          "não foi possível conferir a trava " + text + " (código " + std::to_string(errno) + ")";
    }
    return;
  }
  ucred holderCredentials{};
  socklen_t size = sizeof(holderCredentials);
  if (getsockopt(check.get(), SOL_SOCKET, SO_PEERCRED, &holderCredentials, &size) == 0 &&
      holderCredentials.uid != uid) {
    problem_ = "a trava " + text + " foi tomada por outro usuário (" +
               std::to_string(holderCredentials.uid) + ")";
  }
}

bool JaEstaEmExecucao(std::string_view name) {
  InstanceGuard guard(name);
  if (guard.AnotherCopyRuns()) return true;
  guard.KeepUntilProcessEnds();
  return false;
}

}  // namespace kalvero
