// The label's name on Linux: lstat to look, O_NOFOLLOW | O_NONBLOCK to open, fstat to judge.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "monitor/label_file.h"
#include "support/fd_posix.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

// Where the kernel names the path of each of this process's descriptors.
constexpr char kOwnDescriptors[] = "/proc/self/fd/";
constexpr std::size_t kCopyChunk = 64 * 1024;
// A FIFO or link made anew at its new name keeps the old one's permissions.
constexpr mode_t kPermissionBits = 07777;

LabelKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return LabelKind::File;
  if (S_ISLNK(mode)) return LabelKind::Link;
  if (S_ISFIFO(mode)) return LabelKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return LabelKind::Device;
  if (S_ISSOCK(mode)) return LabelKind::Socket;
  if (S_ISDIR(mode)) return LabelKind::Directory;
  return LabelKind::Other;
}

LabelLook LookOf(const struct stat& status) {
  return {KindOf(status.st_mode),
          {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}};
}

std::error_code LastError() {
  return {errno, std::generic_category()};
}

// Copies the plain file `from` into the new file `to` and flushes it to its disk.
bool CopyPlainFile(const fs::path& from, const fs::path& to, mode_t mode, std::error_code& error) {
  FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!in) {
    error = LastError();
    return false;
  }
  FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode & kPermissionBits));
  if (!out) {
    error = LastError();
    return false;
  }
  std::vector<char> buffer(kCopyChunk);
  const auto failed = [&] {
    error = LastError();
    ::unlink(to.c_str());
    return false;
  };
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed();
    if (got == 0) break;
    for (ssize_t sent = 0; sent < got;) {
      const ssize_t written = ::write(out.get(), buffer.data() + sent, got - sent);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return failed();
      sent += written;
    }
  }
  // The copy keeps the label's time, as a rename would: it tells the operator when the label
  // was written, and the filing compares it with what was printed.
  struct stat written {};
  if (::fstat(in.get(), &written) != 0) return failed();
  const struct timespec times[2] = {written.st_atim, written.st_mtim};
  if (::futimens(out.get(), times) != 0) return failed();
  if (::fsync(out.get()) != 0) return failed();
  if (::close(out.release()) != 0) return failed();
  return true;
}

}  // namespace

LabelLook LookAtLabel(const fs::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) return {};
  return LookOf(status);
}

struct OpenedLabel::Held {
  FileDescriptor fd;
};

OpenedLabel OpenedLabel::Open(const fs::path& file) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; O_NOCTTY: a terminal is
  // never made this process's own.
  FileDescriptor fd(
      ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    // The one answer O_NOFOLLOW gives for a link; anything else that cannot be opened (a socket)
    // is told by what is at the name.
    if (errno == ELOOP) return {nullptr, {LabelKind::Link, {}}};
    const LabelLook there = LookAtLabel(file);
    return {nullptr, {there.kind == LabelKind::File ? LabelKind::Missing : there.kind, {}}};
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return {nullptr, {}};
  return {std::make_unique<Held>(Held{std::move(fd)}), LookOf(status)};
}

struct HeldFolder::Held {
  FileDescriptor fd;
};

HeldFolder HeldFolder::Open(const fs::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return {};
  return HeldFolder(std::make_unique<Held>(Held{std::move(fd)}));
}

std::optional<fs::path> HeldFolder::CurrentPath() const {
  if (!held_) return std::nullopt;
  const std::string link = kOwnDescriptors + std::to_string(held_->fd.get());
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
  const fs::path now(std::string(target.data(), static_cast<std::size_t>(length)));
  // A folder deleted meanwhile is named "... (deleted)": nothing is found there.
  if (!now.is_absolute()) return std::nullopt;
  return now;
}

namespace {

bool Taken(const fs::path& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

bool MoveAcrossFileSystems(const fs::path& from, const fs::path& to, std::error_code& error) {
  struct stat status {};
  if (::lstat(from.c_str(), &status) != 0) {
    error = LastError();
    return false;
  }
  // Each is made only where nothing is: symlink, mkfifo and O_EXCL refuse a name that is taken.
  if (S_ISLNK(status.st_mode)) {
    std::vector<char> target(static_cast<std::size_t>(status.st_size) + PATH_MAX + 1);
    const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    if (length < 0) {
      error = LastError();
      return false;
    }
    if (::symlink(std::string(target.data(), static_cast<std::size_t>(length)).c_str(),
                  to.c_str()) != 0) {
      error = LastError();
      return false;
    }
  } else if (S_ISFIFO(status.st_mode)) {
    if (::mkfifo(to.c_str(), status.st_mode & kPermissionBits) != 0) {
      error = LastError();
      return false;
    }
  } else if (S_ISREG(status.st_mode)) {
    if (!CopyPlainFile(from, to, status.st_mode, error)) return false;
  } else {
    // A device or a socket cannot be made again by an ordinary user: it stays where it is.
    error = std::make_error_code(std::errc::operation_not_supported);
    return false;
  }
  if (::unlink(from.c_str()) != 0) {
    error = LastError();
    ::unlink(to.c_str());
    return false;
  }
  error.clear();
  return true;
}

}  // namespace

bool MoveToFreeName(const fs::path& from, const fs::path& to, std::error_code& error) {
  error.clear();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system that cannot refuse the name by itself (some network shares): looked at first.
    if (Taken(to)) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
  }
  if (errno != EXDEV) {
    error = LastError();
    return false;
  }
  if (!MoveAcrossFileSystems(from, to, error)) {
    if (error == std::errc::file_exists) error.clear();
    return false;
  }
  return true;
}

OpenedLabel::OpenedLabel(std::unique_ptr<Held> held, LabelLook look)
    : held_(std::move(held)), look_(look) {}
OpenedLabel::OpenedLabel(OpenedLabel&&) noexcept = default;
OpenedLabel& OpenedLabel::operator=(OpenedLabel&&) noexcept = default;
OpenedLabel::~OpenedLabel() = default;

HeldFolder::HeldFolder() = default;
HeldFolder::HeldFolder(std::unique_ptr<Held> held) : held_(std::move(held)) {}
HeldFolder::HeldFolder(HeldFolder&&) noexcept = default;
HeldFolder& HeldFolder::operator=(HeldFolder&&) noexcept = default;
HeldFolder::~HeldFolder() = default;

}  // namespace kalvero
