// The settings store of both shells: the INI settings file (settings/settings.h).
#pragma once

#include <filesystem>
#include <string>

#include "program/program_ports.h"

namespace kalvero {

class IniSettingsStore final : public SettingsStore {
 public:
  // `file` empty: the settings file beside the executable (NomeArquivoIni).
  explicit IniSettingsStore(std::filesystem::path file = {}) : file_(std::move(file)) {}

  std::string LerPastaMonitorada() override;
  void GravarPastaMonitorada(const std::string& folder) override;
  std::filesystem::path SettingsFolder() override;
  std::filesystem::path SettingsFile() override;
  std::string LerPorta() override;
  void GravarPorta(const std::string& porta) override;
  ArchiveLimits LerLimitesDoArquivo() override;

 private:
  std::filesystem::path file_;
};

}  // namespace kalvero
