// The program's own files on Linux: O_NOFOLLOW refuses a link at the name, fstat what was opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/fd_posix.h"
#include "support/plain_file.h"

namespace kalvero {

namespace {

// O_NONBLOCK: a FIFO or a device put at the name never holds the open; a regular file ignores it.
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// A new file as any program creates one: the user's umask decides who else may read it.
constexpr mode_t kNewFileMode = 0666;
// The system's own files (the machine's defaults for every user) are root's.
constexpr uid_t kSystemOwner = 0;

std::error_code LastError() {
  return {errno, std::generic_category()};
}

bool OwnedHere(const struct stat& info) {
  return info.st_uid == ::geteuid() || info.st_uid == kSystemOwner;
}

}  // namespace

struct PlainFile::Handle {
  FileDescriptor fd;
};

void PlainFile::Release::operator()(Handle* handle) const noexcept {
  delete handle;
}

PlainFile::Owned PlainFile::OpenHandle(const std::filesystem::path& file, Access access,
                                       std::error_code& error, Links links) {
  int flags = kOpenFlags;
  switch (access) {
    case Access::Read:
      flags |= O_RDONLY;
      break;
    case Access::Append:
      flags |= O_RDWR | O_APPEND | O_CREAT;
      break;
    case Access::CreateNew:
      // O_EXCL: not even a link put at the name meanwhile is opened.
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  // Looked at before opening: opening a device may already do something to it.
  struct stat named {};
  if (::lstat(file.c_str(), &named) == 0) {
    if (access == Access::CreateNew) {
      error = std::make_error_code(std::errc::file_exists);
      return {};
    }
    bool followed = false;
    if (S_ISLNK(named.st_mode)) {
      struct stat target {};
      if (links == Links::Refuse || access != Access::Read || ::stat(file.c_str(), &target) != 0 ||
          !S_ISREG(target.st_mode) || !OwnedHere(target)) {
        error = PlainFileError::Link;
        return {};
      }
      followed = true;
    } else if (!S_ISREG(named.st_mode)) {
      error = PlainFileError::NotRegular;
      return {};
    }
    if (!followed) flags |= O_NOFOLLOW;
  } else if (errno != ENOENT || access == Access::Read) {
    error = LastError();
    return {};
  } else {
    flags |= O_NOFOLLOW;
  }
  FileDescriptor fd(::open(file.c_str(), flags, kNewFileMode));
  if (!fd) {
    // Put at the name since it was looked at.
    error = errno == ELOOP ? make_error_code(PlainFileError::Link) : LastError();
    return {};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error = LastError();
    return {};
  }
  if (!S_ISREG(info.st_mode)) {
    error = PlainFileError::NotRegular;
    return {};
  }
  if (!(flags & O_NOFOLLOW) && !OwnedHere(info)) {
    error = PlainFileError::Link;
    return {};
  }
  return Owned(new Handle{std::move(fd)});
}

std::optional<std::uintmax_t> PlainFile::Size() const noexcept {
  struct stat info {};
  if (!handle_ || ::fstat(handle_->fd.get(), &info) != 0) return std::nullopt;
  return static_cast<std::uintmax_t>(info.st_size);
}

std::optional<std::size_t> PlainFile::ReadOnce(std::uintmax_t offset, char* into,
                                               std::size_t count) const noexcept {
  for (;;) {
    const ssize_t read = ::pread(handle_->fd.get(), into, count, static_cast<off_t>(offset));
    if (read >= 0) return static_cast<std::size_t>(read);
    if (errno != EINTR) return std::nullopt;
  }
}

std::error_code PlainFile::WriteOnce(std::string_view bytes, std::size_t& written) noexcept {
  for (;;) {
    const ssize_t wrote = ::write(handle_->fd.get(), bytes.data(), bytes.size());
    if (wrote >= 0) {
      written = static_cast<std::size_t>(wrote);
      return {};
    }
    if (errno != EINTR) return LastError();
  }
}

std::error_code PlainFile::Flush() noexcept {
  if (!handle_) return std::make_error_code(std::errc::bad_file_descriptor);
  for (;;) {
    if (::fsync(handle_->fd.get()) == 0) return {};
    if (errno != EINTR) return LastError();
  }
}

}  // namespace kalvero
