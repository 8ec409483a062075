// The program's own files on Windows: the name is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT),
// and a symbolic link or a junction there is refused; other reparse points (the placeholders of a
// synced cloud folder) are files like any other and are opened again normally.
#include <windows.h>

#include <algorithm>

#include "support/handle_win.h"
#include "support/plain_file.h"

namespace kalvero {

namespace {

// What the system's own messages say to the operator, in the terms the rest of the program
// compares with.
std::error_code FromWin32(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    default:
      return {static_cast<int>(code), std::system_category()};
  }
}

bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What one ReadFile or WriteFile is given at the most: its count is a DWORD.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

FileHandle OpenName(const std::filesystem::path& file, PlainFile::Access access, DWORD flags) {
  DWORD rights = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (access) {
    case PlainFile::Access::Read:
      break;
    case PlainFile::Access::Append:
      // Appending reads too: the record looks at its last byte before it adds a line.
      rights = FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_APPEND_DATA | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
    case PlainFile::Access::CreateNew:
      // CREATE_NEW: refused when anything, a link included, is at the name.
      rights = GENERIC_READ | GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
  }
  return FileHandle(CreateFileW(file.c_str(), rights, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL | flags, nullptr));
}

}  // namespace

struct PlainFile::Handle {
  FileHandle file;
};

void PlainFile::Release::operator()(Handle* handle) const noexcept {
  delete handle;
}

PlainFile::Owned PlainFile::OpenHandle(const std::filesystem::path& file, Access access,
                                       std::error_code& error, Links links) {
  FileHandle handle = OpenName(file, access, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!handle) {
    const DWORD code = GetLastError();
    // A folder cannot be opened as a file: refused as "access denied", though it is not that.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      // A junction or a link to a folder.
      error = PlainFileError::Link;
    } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      error = PlainFileError::NotRegular;
    } else {
      error = FromWin32(code);
    }
    return {};
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
    error = FromWin32(GetLastError());
    return {};
  }
  if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    const bool link = IsLinkTag(tag.ReparseTag);
    if (link && (links == Links::Refuse || access != Access::Read)) {
      error = PlainFileError::Link;
      return {};
    }
    handle = OpenName(file, access, 0);
    if (!handle) {
      error = FromWin32(GetLastError());
      return {};
    }
  }
  if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY ||
      GetFileType(handle.get()) != FILE_TYPE_DISK) {
    error = PlainFileError::NotRegular;
    return {};
  }
  return Owned(new Handle{std::move(handle)});
}

std::optional<std::uintmax_t> PlainFile::Size() const noexcept {
  LARGE_INTEGER size{};
  if (!handle_ || !GetFileSizeEx(handle_->file.get(), &size)) return std::nullopt;
  return static_cast<std::uintmax_t>(size.QuadPart);
}

std::optional<std::size_t> PlainFile::ReadOnce(std::uintmax_t offset, char* into,
                                               std::size_t count) const noexcept {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!ReadFile(handle_->file.get(), into, static_cast<DWORD>(std::min(count, kMostPerCall)), &read,
                &position)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return std::nullopt;
  }
  return read;
}

std::error_code PlainFile::WriteOnce(std::string_view bytes, std::size_t& written) noexcept {
  DWORD wrote = 0;
  if (!WriteFile(handle_->file.get(), bytes.data(),
                 static_cast<DWORD>(std::min(bytes.size(), kMostPerCall)), &wrote, nullptr)) {
    return FromWin32(GetLastError());
  }
  written = wrote;
  return {};
}

std::error_code PlainFile::Flush() noexcept {
  if (!handle_) return std::make_error_code(std::errc::bad_file_descriptor);
  if (!FlushFileBuffers(handle_->file.get())) return FromWin32(GetLastError());
  return {};
}

}  // namespace kalvero
