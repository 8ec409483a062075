#include <windows.h>

#include <algorithm>

#include "labeltool/job_file.h"
#include "printers/reasons.h"
#include "support/handle_win.h"

namespace kalvero::labeltool {
namespace {

std::string OpenFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return kJobMissing;
    case ERROR_ACCESS_DENIED:
      return kJobNoPermission;
    default:
      return kJobReadFailed + ErrorText(error);
  }
}

}  // namespace

bool ReadJobFile(const std::filesystem::path& file, std::size_t limit, JobFile& job,
                 std::string& error) {
  // The reparse point itself, never its target: a link is seen as one and refused below.
  FileHandle handle(CreateFileW(
      file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle) {
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(file.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A folder opened without backup semantics is refused as access denied.
    error = folder ? kJobIsFolder : OpenFailure(code);
    return false;
  }
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    error = kJobNotRegular;
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle.get(), &information)) {
    error = kJobReadFailed + ErrorText(GetLastError());
    return false;
  }
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    error = kJobIsLink;
    return false;
  }
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    error = kJobIsFolder;
    return false;
  }
  const unsigned long long size =
      (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  const auto expected = static_cast<std::size_t>(std::min<unsigned long long>(size, limit));
  return ReadUpToLimit(limit, expected, job, [&](char* buffer, std::size_t bytes) {
    DWORD got = 0;
    if (!ReadFile(handle.get(), buffer, static_cast<DWORD>(bytes), &got, nullptr)) {
      error = kJobReadFailed + ErrorText(GetLastError());
      return std::ptrdiff_t{-1};
    }
    return static_cast<std::ptrdiff_t>(got);
  });
}

}  // namespace kalvero::labeltool
