#include "shell/instance_guard_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kalvero {

namespace {

constexpr char kRuntimeFolderVariable[] = "XDG_RUNTIME_DIR";
constexpr char kLockExtension[] = ".lock";
// Read and write for the owner only: the file holds nothing, but nobody else needs it.
constexpr mode_t kLockFileMode = 0600;
// Rights of the group and the others on a folder or file.
constexpr mode_t kRightsOfOthers = 0077;

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A runtime folder as the XDG base directory rules make it: absolute, a real folder, this user's
// own, closed to everyone else.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty() || !folder.is_absolute()) return false;
  struct stat status {};
  return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == geteuid() && (status.st_mode & kRightsOfOthers) == 0;
}

}  // namespace

InstanceLockPlace UserLockPlace() {
  InstanceLockPlace place;
  if (const char* runtime = std::getenv(kRuntimeFolderVariable)) place.runtimeFolder = runtime;
  return place;
}

std::filesystem::path InstanceLockFile(std::string_view name, const InstanceLockPlace& place) {
  if (IsPrivateFolder(place.runtimeFolder)) {
    return place.runtimeFolder / (std::string(name) + kLockExtension);
  }
  return place.sharedFolder /
         (std::string(name) + "-" + std::to_string(geteuid()) + kLockExtension);
}

InstanceGuard::InstanceGuard(std::string_view name, const InstanceLockPlace& place) {
  const std::filesystem::path file = InstanceLockFile(name, place);
  const std::string text = PathText(file);
  // No following of a link planted in a shared folder; non-blocking so that a FIFO planted in
  // its place cannot hold the start.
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

bool JaEstaEmExecucao(std::string_view name) {
  InstanceGuard guard(name);
  if (guard.AnotherCopyRuns()) return true;
  guard.KeepUntilProcessEnds();
  return false;
}

}  // namespace kalvero
