// A fresh folder under the system's temporary folder, removed with everything in it afterwards,
// read-only files included.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/path_text.h"

namespace kalvero::testing {

// Paths from and to the UTF-8 texts the settings functions use.
inline std::filesystem::path Caminho(std::string_view utf8) {
  return PathFromText(utf8);
}

inline std::string Texto(const std::filesystem::path& caminho) {
  return TextFromPath(caminho);
}

class PastaTemporaria {
 public:
  PastaTemporaria() {
    static std::atomic<int> contador{0};
    const auto carimbo = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string nome =
        "kalvero-settings-" + std::to_string(carimbo) + "-" + std::to_string(contador++);
    const auto pasta = std::filesystem::temp_directory_path() / nome;
    std::filesystem::create_directories(pasta);
    // The full, normalised path: error messages carry it unchanged.
    caminho_ = std::filesystem::canonical(pasta);
  }
  ~PastaTemporaria() {
    std::error_code ignorado;
    for (const auto& item : std::filesystem::recursive_directory_iterator(caminho_, ignorado)) {
      std::filesystem::permissions(item.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignorado);
    }
    std::filesystem::remove_all(caminho_, ignorado);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& path() const { return caminho_; }
  std::filesystem::path operator/(std::string_view utf8) const { return caminho_ / Caminho(utf8); }

 private:
  std::filesystem::path caminho_;
};

}  // namespace kalvero::testing
