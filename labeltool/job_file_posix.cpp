#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "labeltool/job_file.h"
#include "printers/reasons.h"
#include "support/fd_posix.h"

namespace kalvero::labeltool {
namespace {

std::string OpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kJobMissing;
    case EACCES:
    case EPERM:
      return kJobNoPermission;
    case ELOOP:  // O_NOFOLLOW met a symbolic link
      return kJobIsLink;
    default:
      return kJobReadFailed + CodeText(error);
  }
}

}  // namespace

bool ReadJobFile(const std::filesystem::path& file, std::size_t limit, JobFile& job,
                 std::string& error) {
  // Non-blocking: a pipe or device given as the job must not hold the open; it is refused below.
  FileDescriptor fd(
      ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    error = OpenFailure(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    error = kJobReadFailed + CodeText(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = S_ISDIR(status.st_mode) ? kJobIsFolder : kJobNotRegular;
    return false;
  }
  const auto expected = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
  return ReadUpToLimit(limit, expected, job, [&](char* buffer, std::size_t size) {
    ssize_t got = 0;
    do {
      got = ::read(fd.get(), buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) error = kJobReadFailed + CodeText(errno);
    return static_cast<std::ptrdiff_t>(got);
  });
}

}  // namespace kalvero::labeltool
