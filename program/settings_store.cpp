#include "program/settings_store.h"

#include <system_error>

#include "settings/settings.h"

namespace kalvero {

namespace {

// The file given to the store, its folder made first: a settings file in a configuration folder
// that a new account does not have yet is written all the same, whichever value comes first. A
// failure here is reported by the write that follows, with the file's whole path.
const std::filesystem::path& ComPasta(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  return file;
}

}  // namespace

std::string IniSettingsStore::LerPastaMonitorada() {
  return file_.empty() ? kalvero::LerPastaMonitorada() : kalvero::LerPastaMonitorada(file_);
}

void IniSettingsStore::GravarPastaMonitorada(const std::string& folder) {
  if (file_.empty()) {
    kalvero::GravarPastaMonitorada(folder);
  } else {
    kalvero::GravarPastaMonitorada(folder, ComPasta(file_));
  }
}

std::filesystem::path IniSettingsStore::SettingsFolder() {
  return file_.empty() ? PastaDoArquivoIni() : file_.parent_path();
}

std::filesystem::path IniSettingsStore::SettingsFile() {
  return file_.empty() ? NomeArquivoIni() : file_;
}

std::string IniSettingsStore::LerPorta() {
  return file_.empty() ? kalvero::LerPorta() : kalvero::LerPorta(file_);
}

void IniSettingsStore::GravarPorta(const std::string& porta) {
  if (file_.empty()) {
    kalvero::GravarPorta(porta);
  } else {
    kalvero::GravarPorta(porta, ComPasta(file_));
  }
}

ArchiveLimits IniSettingsStore::LerLimitesDoArquivo() {
  return file_.empty() ? kalvero::LerLimitesDoArquivo() : kalvero::LerLimitesDoArquivo(file_);
}

}  // namespace kalvero
