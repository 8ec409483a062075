// What stands at the label's name, looked at without following a link there, and moving a label
// between file systems. A shared folder is written by others: only a plain file is a label, and
// the program must never print what a link at the label's name points to, nor wait on a FIFO.
// Links above the label (the monitored folder, "Impressos" or "Erro" pointing at a share) are
// followed as any folder is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace kalvero {

enum class LabelKind {
  Missing,     // nothing at the name (or it cannot be looked at)
  File,        // a plain file: the only kind that is printed
  Link,        // a symbolic link or a junction, whatever it points to
  Redirected,  // a name the system resolves to a file of another name without telling it is a
               // link (Wine shows a Unix link so): moving it by its name would move that file
  Fifo,        // a named pipe
  Device,      // a character or block device
  Socket,      // a local socket
  Directory,   // a folder of that name: not a label, left alone as any other folder
  Other,       // anything else the system may hold at a name
};

// One file as its file system knows it: a rename keeps it, another file never has it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  // Some file systems do not tell it (index 0).
  bool Known() const { return index != 0; }
  bool operator==(const FileIdentity&) const = default;
};

struct LabelLook {
  LabelKind kind = LabelKind::Missing;
  FileIdentity identity;
};

// What is at `file` itself: a link there is a link, never what it points to. Nothing is opened
// for reading, so a FIFO or a device at the name is told without touching it.
LabelLook LookAtLabel(const std::filesystem::path& file);

// Why a label that is not a plain file was not printed, as the record and the balloon say it;
// empty for a plain file, a folder or nothing.
std::string NotALabelReason(LabelKind kind);

// The claimed label opened for reading, held while it is printed: without following a link at
// its name and without waiting (a FIFO opens at once), then judged on the opened handle. On
// Windows the handle also keeps the name from being renamed, replaced or deleted until it is
// let go.
class OpenedLabel {
 public:
  static OpenedLabel Open(const std::filesystem::path& file);
  OpenedLabel(OpenedLabel&&) noexcept;
  OpenedLabel& operator=(OpenedLabel&&) noexcept;
  ~OpenedLabel();

  // What the opened handle is: Missing when it could not be opened.
  const LabelLook& Look() const { return look_; }

 private:
  struct Held;
  OpenedLabel(std::unique_ptr<Held> held, LabelLook look);
  std::unique_ptr<Held> held_;
  LabelLook look_;
};

// A folder held by its handle, found again where it is now when its path has been given to
// another folder (the monitored folder swapped for a link while a label was claimed in it).
class HeldFolder {
 public:
  HeldFolder();
  // Follows links: the folder a path leads to. Holds nothing when it cannot be opened.
  static HeldFolder Open(const std::filesystem::path& folder);
  HeldFolder(HeldFolder&&) noexcept;
  HeldFolder& operator=(HeldFolder&&) noexcept;
  ~HeldFolder();

  // The folder's path now; nullopt when nothing is held or the system cannot tell it.
  std::optional<std::filesystem::path> CurrentPath() const;

 private:
  struct Held;
  explicit HeldFolder(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

// Renames `from` to `to` unless something is at `to` already: a claim or a filed label never
// replaces another file. Where the two names are on different file systems (a subfolder that is
// a link to another disk), a copy is made under `to` (a link copied as a link), flushed to its
// disk, and only then `from` is deleted; a copy that failed half-way is removed again. False with
// `error` clear when the name was taken, with the system's error otherwise.
bool MoveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::error_code& error);

}  // namespace kalvero
