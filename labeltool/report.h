// The tool's report of a preview: what a person reads in a terminal, in Portuguese.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "render/preview.h"

namespace kalvero::labeltool {

// A length in dots as millimetres at the printer's resolution, one decimal, Brazilian comma
// ("101,6").
std::string Millimetres(int dots);

// A text from a job made fit for a terminal line: control characters and bytes that are no UTF-8
// shown as \xNN, a backslash as \\.
std::string Showable(std::string_view text);

// The pictures' files for `count` labels: `base` itself for one, else base-1.png, base-2.png, …
// (the number before the extension).
std::vector<std::filesystem::path> PictureFiles(const std::filesystem::path& base,
                                                std::size_t count);

// The whole report. `pictures` holds a file per label (empty for one that was not written), or
// nothing when none was written.
std::string Report(const std::string& fileName, const render::Preview& preview,
                   const std::vector<std::filesystem::path>& pictures);

}  // namespace kalvero::labeltool
