// The program's own files (its record, its settings) opened the one safe way: a link at the file's
// name is never followed into another file, and only a regular file is used. The folders above the
// name are followed as usual: a settings or record folder that is a link is an ordinary set-up.
// Anyone who can write into that folder could otherwise make the program append its records to, or
// read its settings from, a file of someone else's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kalvero {

// Why a file was refused before any byte was read or written; the system's own errors (a missing
// file, no permission) keep their codes.
enum class PlainFileError {
  Link = 1,    // the name is a symbolic link (on Windows also a junction)
  NotRegular,  // a folder, a FIFO, a device, a socket
};
const std::error_category& PlainFileCategory();
std::error_code make_error_code(PlainFileError error);

class PlainFile {
 public:
  enum class Access {
    Read,
    // Writes go to the end (reads stay possible); the file is created when missing.
    Append,
    // A new file, written from its start: refused when anything is at the name already.
    CreateNew,
  };
  // What a link at the name may lead to when reading.
  enum class Links {
    Refuse,
    // A link is followed when it ends at a regular file of this user's (or the system's, root on
    // Linux): a user may keep a file of theirs elsewhere, but never have another user's file read
    // in its place. Windows reads the link's file (making links there takes a privilege that
    // ordinary users lack).
    FollowOwn,
  };

  PlainFile() = default;

  // The file at `file`, or an empty object with the reason in `error`. Never blocks on a FIFO or
  // a device. Never throws.
  static PlainFile Open(const std::filesystem::path& file, Access access, std::error_code& error,
                        Links links = Links::Refuse) noexcept;

  explicit operator bool() const { return handle_ != nullptr; }

  // The file's size now; nothing when it cannot be told.
  std::optional<std::uintmax_t> Size() const noexcept;
  // At most `count` bytes from `offset` (fewer at the file's end); nothing on a read error.
  std::optional<std::string> ReadAt(std::uintmax_t offset, std::size_t count) const noexcept;
  // Writes every byte after those written before (appending: at the file's end); the system's
  // error when that fails.
  std::error_code Append(std::string_view bytes) noexcept;
  // Waits until what was written is on the disk (not only in the system's cache): a file renamed
  // into place afterwards is never found half written after a power cut.
  std::error_code Flush() noexcept;

 private:
  // The system's handle, in the platform's file.
  struct Handle;
  struct Release {
    void operator()(Handle* handle) const noexcept;
  };
  // What the platform reads or writes in one call: the bytes read (0 at the end; nothing on an
  // error), the bytes written (the error when none could be).
  using Owned = std::unique_ptr<Handle, Release>;
  // The platform's open and checks, which may throw (out of memory).
  static Owned OpenHandle(const std::filesystem::path& file, Access access, std::error_code& error,
                          Links links);
  std::optional<std::size_t> ReadOnce(std::uintmax_t offset, char* into,
                                      std::size_t count) const noexcept;
  std::error_code WriteOnce(std::string_view bytes, std::size_t& written) noexcept;

  Owned handle_;
};

}  // namespace kalvero

template <>
struct std::is_error_code_enum<kalvero::PlainFileError> : std::true_type {};
