/*
 * Forwards the monitored folder and the port to the free functions of the same names, where an
 * empty file_ selects the overloads that take no path.
 */
#include "shell/settings_store.h"

#include "settings/settings.h"

namespace kalvero {

std::string IniSettingsStore::LerPastaMonitorada() {
  // The kalvero:: qualifier is needed: inside the class the plain name finds this method, which
  // hides the free function.
  return file_.empty() ? kalvero::LerPastaMonitorada() : kalvero::LerPastaMonitorada(file_);
}

void IniSettingsStore::GravarPastaMonitorada(const std::string& folder) {
  if (file_.empty()) {
    kalvero::GravarPastaMonitorada(folder);
  } else {
    kalvero::GravarPastaMonitorada(folder, file_);
  }
}

std::filesystem::path IniSettingsStore::SettingsFolder() {
  // A bare file name has no parent, so "a.ini" gives an empty folder.
  return file_.empty() ? PastaDoArquivoIni() : file_.parent_path();
}

std::string IniSettingsStore::LerPorta() {
  return file_.empty() ? kalvero::LerPorta() : kalvero::LerPorta(file_);
}

void IniSettingsStore::GravarPorta(const std::string& porta) {
  if (file_.empty()) {
    kalvero::GravarPorta(porta);
  } else {
    kalvero::GravarPorta(porta, file_);
  }
}

}  // namespace kalvero
