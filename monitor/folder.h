// Folder texts and the file-system queries of the label job.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/path_text.h"

namespace kalvero {

// The separator a folder text ends with: `\` on Windows, `/` elsewhere.
inline constexpr char kPathSeparator =
    static_cast<char>(std::filesystem::path::preferred_separator);

// Appends one separator when the text does not already end in one (the empty text included).
std::string IncluirSeparador(std::string_view folder);

// True only when the path names an existing directory.
bool DirectoryExists(const std::filesystem::path& path);
// True only when the path names an existing file; a directory of that name does not count.
bool FileExists(const std::filesystem::path& path);
// Creates the folder with every missing parent when it does not exist; failure is left to the
// caller to notice.
void GarantirPasta(const std::filesystem::path& folder);

}  // namespace kalvero
