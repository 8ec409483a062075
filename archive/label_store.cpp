/*
 * Keeps byte strings in files named by the SHA-256 of their contents, so equal contents share one
 * file and a read can be checked against the name. Keep hashes, looks for a file already there,
 * and otherwise writes a temporary file and renames it into place; Read, Contains and Remove find
 * the path again from the id alone. The folder tree holds all the shared state. An id from a
 * caller must pass IsLabelId before it becomes part of a path.
 */
#include <atomic>
#include <chrono>
#include <cstdio>

#include "archive/archive_texts.h"
#include "archive/label_archive.h"
#include "archive/sha256.h"
#include "support/plain_file.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kContentsFolder = "etiquetas";
constexpr std::string_view kTemporariesFolder = "temporarios";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kLabelIdLength = 64;
// The fan-out: the first two hex digits name the content's subfolder (256 of them), so no folder
// holds more than a few thousand files even with a year of labels.
constexpr std::size_t kFanOutDigits = 2;

// A folder of the archive's own, made when missing; a link or a file in its place is refused
// (a link could lead the program's writes into someone else's folder).
std::error_code EnsureOwnFolder(const fs::path& folder) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(folder, error);
  // The type is tested before the error, since a missing folder can come back with an error code
  // set as well.
  if (status.type() == fs::file_type::not_found) {
    fs::create_directories(folder, error);
    if (error) return error;
    status = fs::symlink_status(folder, error);
  }
  if (error) return error;
  if (fs::is_symlink(status)) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  if (!fs::is_directory(status)) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

// A name nothing else uses, also across processes started the same instant.
std::string TemporaryName(const LabelId& id) {
  // Tells apart two names made in one clock tick; atomic because threads may share it.
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return id + "." + std::to_string(stamp) + "." + std::to_string(counter++) +
         std::string(kTemporarySuffix);
}

}  // namespace

// Besides the length this rules out slashes, dots and uppercase digits, so a valid id is a plain
// file name inside its subfolder and has one spelling only.
bool IsLabelId(std::string_view text) {
  return text.size() == kLabelIdLength &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

fs::path ArchiveFolderBeside(const fs::path& logFile) {
  return logFile.parent_path() / std::string(kArchiveFolderName);
}

LabelStore::LabelStore(fs::path folder, bool enabled)
    : folder_(std::move(folder)), enabled_(enabled) {}

namespace {

fs::path ContentsFolder(const fs::path& archive) {
  return archive / std::string(kContentsFolder);
}

fs::path ContentPath(const fs::path& archive, const LabelId& id) {
  // An id beginning "3fa9" lies at etiquetas/3f/ under its full name, the first two digits
  // included.
  return ContentsFolder(archive) / id.substr(0, kFanOutDigits) / id;
}

}  // namespace

std::optional<LabelId> LabelStore::Keep(std::string_view bytes,
                                        ArchiveFailure& failure) const noexcept {
  failure.text.clear();
  try {
    if (!enabled_ || bytes.size() > kMaxArchivedLabelBytes) return std::nullopt;
    std::optional<LabelId> id = Sha256Hex(bytes);
    if (!id) {
      failure.text = std::string(archive_texts::kNoHash);
      return std::nullopt;
    }
    // Kept before, and whole: a content damaged on the disk since is written again.
    if (Contains(*id)) {
      std::error_code error;
      // If the size cannot be read or differs, control falls through and the content is written
      // anew over the old file.
      if (fs::file_size(ContentPath(folder_, *id), error) == bytes.size() && !error) return id;
    }
    const fs::path subfolder = ContentsFolder(folder_) / id->substr(0, kFanOutDigits);
    const fs::path temporaries = folder_ / std::string(kTemporariesFolder);
    // Parents come before children: create_directories would make a missing parent by itself, but
    // would also go through a link standing there without complaint.
    for (const fs::path& folder : {ContentsFolder(folder_), subfolder, temporaries}) {
      if (const std::error_code error = EnsureOwnFolder(folder)) {
        failure.text = archive_texts::Failure(archive_texts::kNotKept, folder, error);
        return std::nullopt;
      }
    }
    const fs::path temporary = temporaries / TemporaryName(*id);
    std::error_code error;
    {
      // The inner block ends the life of `out` before the rename and the cleanup, which Windows
      // can refuse while a file is open.
      PlainFile out = PlainFile::Open(temporary, PlainFile::Access::CreateNew, error);
      if (out) error = out.Append(bytes);
      if (!error) error = out.Flush();
    }
    // The rename replaces a file already there, so two threads keeping the same content both
    // succeed. The temporaries lie under the archive's folder because a rename does not cross
    // volumes.
    if (!error) fs::rename(temporary, ContentPath(folder_, *id), error);
    if (error) {
      // A code of its own, so that the cleanup does not overwrite the error about to be reported.
      std::error_code ignored;
      fs::remove(temporary, ignored);
      failure.text = archive_texts::Failure(archive_texts::kNotKept, folder_, error);
      return std::nullopt;
    }
    return id;
  } catch (...) {
    failure.text = archive_texts::Failure(archive_texts::kNotKept, folder_,
                                          std::make_error_code(std::errc::not_enough_memory));
    return std::nullopt;
  }
}

std::optional<std::string> ReadArchivableLabel(const fs::path& file) noexcept {
  try {
    std::error_code error;
    const PlainFile in = PlainFile::Open(file, PlainFile::Access::Read, error);
    if (!in) return std::nullopt;
    // The size is checked before the read, so an oversized file never costs the memory to hold it.
    // A read that returns another length is refused below.
    const std::optional<std::uintmax_t> size = in.Size();
    if (!size || *size > kMaxArchivedLabelBytes) return std::nullopt;
    std::optional<std::string> bytes = in.ReadAt(0, static_cast<std::size_t>(*size));
    if (!bytes || bytes->size() != *size) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> LabelStore::Read(const LabelId& id) const noexcept {
  try {
    if (!IsLabelId(id)) return std::nullopt;
    // A failed hash gives an empty optional, which compares unequal to any id, so unverified bytes
    // are not returned either.
    std::optional<std::string> bytes = ReadArchivableLabel(ContentPath(folder_, id));
    // A file changed or damaged since it was kept is not that label any more.
    if (!bytes || Sha256Hex(*bytes) != id) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

bool LabelStore::Contains(const LabelId& id) const noexcept {
  try {
    if (!IsLabelId(id)) return false;
    std::error_code error;
    // The link itself is examined, not its target, so a link under a label's name counts as not
    // kept.
    return fs::is_regular_file(fs::symlink_status(ContentPath(folder_, id), error));
  } catch (...) {
    return false;
  }
}

bool LabelStore::Remove(const LabelId& id) const noexcept {
  try {
    if (!IsLabelId(id)) return false;
    std::error_code error;
    // Removing a file that is already gone sets no error, so it counts as success.
    fs::remove(ContentPath(folder_, id), error);
    return !error;
  } catch (...) {
    return false;
  }
}

std::vector<LabelId> LabelStore::List(std::optional<unsigned> fanOut) const noexcept {
  std::vector<LabelId> ids;
  try {
    std::error_code error;
    const fs::path contents = ContentsFolder(folder_);
    std::vector<fs::path> subfolders;
    if (fanOut) {
      char name[8];
      // Two padded digits match the folder names: 10 gives "0a". The remainder keeps larger
      // numbers in range: 300 becomes 44, "2c".
      std::snprintf(name, sizeof name, "%02x", *fanOut % kLabelFanOuts);
      subfolders.push_back(contents / name);
    } else {
      // The overloads with an error code end the loop instead of throwing; a missing folder simply
      // lists nothing.
      for (fs::directory_iterator sub(contents, error), end; !error && sub != end;
           sub.increment(error)) {
        subfolders.push_back(sub->path());
      }
    }
    for (const fs::path& subfolder : subfolders) {
      // A link in place of a subfolder is not the store's.
      if (!fs::is_directory(fs::symlink_status(subfolder, error))) continue;
      for (fs::directory_iterator item(subfolder, error), end; !error && item != end;
           item.increment(error)) {
        std::string name = item->path().filename().string();
        std::error_code type;
        if (IsLabelId(name) && fs::is_regular_file(item->symlink_status(type))) {
          ids.push_back(std::move(name));
        }
      }
    }
  } catch (...) {
    // What was listed so far is still good.
  }
  return ids;
}

void LabelStore::RemoveTemporaries() const noexcept {
  try {
    std::error_code error;
    const fs::path temporaries = folder_ / std::string(kTemporariesFolder);
    // Through a link here, the loop below would delete the files of another folder.
    if (!fs::is_directory(fs::symlink_status(temporaries, error))) return;
    // Names are collected first, since whether an iterator still sees entries changed during the
    // walk is unspecified.
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator item(temporaries, error), end; !error && item != end;
         item.increment(error)) {
      leftovers.push_back(item->path());
    }
    for (const fs::path& leftover : leftovers) fs::remove(leftover, error);
  } catch (...) {
    // Left for the next start.
  }
}

}  // namespace kalvero
