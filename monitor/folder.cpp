/*
 * Puts the label job's file-system questions through error codes, so a failed query becomes a
 * plain answer, and FileExists falls back on listing the parent folder before it says no.
 */
#include "monitor/folder.h"

#include <system_error>

namespace kalvero {

namespace fs = std::filesystem;

std::string IncluirSeparador(std::string_view folder) {
  std::string result(folder);
  // The empty test comes first because back() on an empty string is undefined.
  if (result.empty() || result.back() != kPathSeparator) result += kPathSeparator;
  return result;
}

bool DirectoryExists(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool FileExists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!error) return fs::exists(status) && !fs::is_directory(status);
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
      error == std::errc::invalid_argument || error == std::errc::filename_too_long) {
    return false;
  }
  // The attribute query failed for another reason (a sharing or access error): a listing of the
  // folder decides.
  std::error_code listError;
  for (fs::directory_iterator it(path.parent_path(), listError), end; !listError && it != end;
       it.increment(listError)) {
    if (it->path().filename() == path.filename()) {
      std::error_code typeError;
      // When the type query fails too, is_directory yields false, so a listed name still counts as
      // a file.
      return !it->is_directory(typeError);
    }
  }
  return false;
}

void GarantirPasta(const fs::path& folder) {
  if (DirectoryExists(folder)) return;
  std::error_code ignored;
  // HandleLabel notices a failure by asking DirectoryExists again before it claims a label.
  fs::create_directories(folder, ignored);
}

}  // namespace kalvero
