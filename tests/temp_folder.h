// A fresh folder under the system's temporary folder, removed with everything in it afterwards,
// read-only files and folders included.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/path_text.h"

namespace kalvero::testing {

class TempFolder {
 public:
  explicit TempFolder(const std::u8string& name = u8"kalvero-test") {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string unique = std::to_string(stamp) + "-" + std::to_string(counter++);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        std::filesystem::path(name + u8"-" + std::u8string(unique.begin(), unique.end()));
    std::filesystem::create_directories(folder);
    // The full, normalised path: error messages carry it unchanged.
    path_ = std::filesystem::canonical(folder);
  }
  ~TempFolder() {
    // Every step takes an error code: an item a test's writer removes meanwhile (or a folder
    // the walk may not enter) ends the walk instead of throwing out of the destructor.
    std::error_code walk;
    std::error_code ignored;
    for (std::filesystem::recursive_directory_iterator item(path_, walk), end; !walk && item != end;
         item.increment(walk)) {
      std::filesystem::permissions(item->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The item `utf8` names inside the folder.
  std::filesystem::path operator/(std::string_view utf8) const {
    return path_ / PathFromText(utf8);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kalvero::testing
