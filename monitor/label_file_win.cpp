// The label's name on Windows: opened as the name itself (FILE_FLAG_OPEN_REPARSE_POINT), then
// judged on the handle. Symbolic links and junctions are links; other reparse points (the
// placeholders of synced cloud folders) are files like any other. A name the system resolves to
// a file of another name (Wine shows a Unix link so) is a link as well.
#include <windows.h>

#include <string>
#include <vector>

#include "monitor/label_file.h"
#include "support/handle_win.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

// Open for every other program's reading, writing and deleting: looking never gets in the way.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Held while printing: others may read and write (a writer that goes on is caught when filing),
// but the name can be neither renamed, replaced nor deleted.
constexpr DWORD kShareWhilePrinting = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The name itself, a folder or a junction included.
constexpr DWORD kOpenTheName = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
constexpr wchar_t kLongPathPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";
constexpr wchar_t kUncPrefix[] = L"\\\\";

std::error_code LastError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// The path the system resolved the handle to, without its long-path prefix.
std::optional<std::wstring> FinalPath(HANDLE handle) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      std::wstring text(path.data(), length);
      if (text.starts_with(kLongUncPrefix)) {
        text = kUncPrefix + text.substr(std::wstring_view(kLongUncPrefix).size());
      } else if (text.starts_with(kLongPathPrefix)) {
        text = text.substr(std::wstring_view(kLongPathPrefix).size());
      }
      return text;
    }
    path.resize(length + 1);
  }
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

FileIdentity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return {};
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

LabelLook Judge(HANDLE handle, const fs::path& name) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag))) return {};
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag)) {
    return {LabelKind::Link, {}};
  }
  // Where the system cannot tell the final path (some network redirectors), the attributes alone
  // decide.
  if (const std::optional<std::wstring> final = FinalPath(handle)) {
    if (!SameName(fs::path(*final).filename().wstring(), name.filename().wstring())) {
      return {LabelKind::Redirected, IdentityOf(handle)};
    }
  }
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      return {LabelKind::Fifo, {}};
    case FILE_TYPE_CHAR:
      return {LabelKind::Device, {}};
    default:
      return {LabelKind::Other, {}};
  }
  if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {LabelKind::Directory, {}};
  return {LabelKind::File, IdentityOf(handle)};
}

// Copies `from` to the free name `to` on another volume, a link as a link, and flushes the copy.
bool CopyAcrossVolumes(const fs::path& from, const fs::path& to, std::error_code& error) {
  if (!CopyFileExW(from.c_str(), to.c_str(), nullptr, nullptr, nullptr,
                   COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK)) {
    error = LastError();
    return false;
  }
  FileHandle copy(CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!copy || !FlushFileBuffers(copy.get())) {
    error = LastError();
    copy = FileHandle();
    DeleteFileW(to.c_str());
    return false;
  }
  return true;
}

}  // namespace

LabelLook LookAtLabel(const fs::path& file) {
  // Reading the attributes only: allowed whatever another program's sharing says.
  FileHandle handle(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, kOpenTheName, nullptr));
  if (handle) return Judge(handle.get(), file);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  // A reparse point whose kind cannot be read is never taken for a file: it may be a link.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {LabelKind::Other, {}};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {LabelKind::Directory, {}};
  return {LabelKind::File, {}};
}

struct OpenedLabel::Held {
  FileHandle handle;
};

OpenedLabel OpenedLabel::Open(const fs::path& file) {
  // Looked at first without reading: what is not a file is never opened for its data (Wine would
  // open a Unix FIFO and wait for its writer).
  const LabelLook looked = LookAtLabel(file);
  if (looked.kind != LabelKind::File) return {nullptr, looked};
  FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, kShareWhilePrinting, nullptr,
                                OPEN_EXISTING, kOpenTheName, nullptr));
  // Another program holds it so that it may not be held (it deletes it, or writes it without
  // sharing): the dispatch meets it as it is.
  if (!handle) return {nullptr, looked};
  const LabelLook opened = Judge(handle.get(), file);
  return {std::make_unique<Held>(Held{std::move(handle)}), opened};
}

struct HeldFolder::Held {
  FileHandle handle;
};

HeldFolder HeldFolder::Open(const fs::path& folder) {
  FileHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return {};
  return HeldFolder(std::make_unique<Held>(Held{std::move(handle)}));
}

std::optional<fs::path> HeldFolder::CurrentPath() const {
  if (!held_) return std::nullopt;
  const std::optional<std::wstring> path = FinalPath(held_->handle.get());
  if (!path) return std::nullopt;
  return fs::path(*path);
}

bool MoveToFreeName(const fs::path& from, const fs::path& to, std::error_code& error) {
  error.clear();
  // Without MOVEFILE_REPLACE_EXISTING the name is taken only when free; without
  // MOVEFILE_COPY_ALLOWED a move to another volume is done below, where its end is known.
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
  if (code != ERROR_NOT_SAME_DEVICE) {
    error = LastError();
    return false;
  }
  if (!CopyAcrossVolumes(from, to, error)) {
    if (error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS) error.clear();
    return false;
  }
  if (!DeleteFileW(from.c_str())) {
    error = LastError();
    DeleteFileW(to.c_str());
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
