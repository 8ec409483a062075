// The desktop around the program on Linux: the file manager that opens the monitored folder, and
// the executable's facts for the version line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "program/program_ports.h"
#include "qt/dialogs_qt.h"

namespace kalvero {

// Said when no program takes the folder to open; the folder follows, so the user can go there.
inline constexpr char kSemGerenciadorDeArquivos[] =
    "Nenhum programa para abrir pastas foi encontrado. A pasta monitorada é: ";

// Opens a folder in the desktop's file manager; false when no program could be started for it.
using FolderOpener = std::function<bool(const std::string& folder)>;
bool OpenWithDesktop(const std::string& folder);

// The folder opened by the desktop; when nothing can open it the user is told in a warning box
// (the desktop's own complaint goes to the standard error, which nobody reads).
class DesktopFileManager final : public FileManager {
 public:
  DesktopFileManager(QWidget& owner, FolderOpener opener, MessageBox warning)
      : owner_(owner), opener_(std::move(opener)), warning_(std::move(warning)) {}
  void OpenFolder(const std::string& folder) override {
    if (!opener_(folder)) warning_(&owner_, kSemGerenciadorDeArquivos + folder);
  }

 private:
  QWidget& owner_;
  FolderOpener opener_;
  MessageBox warning_;
};

// The executable's last-write time in local time, and the separators of the user's locale.
class PosixExecutableFacts final : public ExecutableFacts {
 public:
  // `executable` empty: the running executable.
  explicit PosixExecutableFacts(std::filesystem::path executable = {})
      : executable_(std::move(executable)) {}
  std::optional<VersionTime> LastWriteTime() override;
  std::string DateSeparatorSetting() override;
  std::string TimeSeparatorSetting() override;

 private:
  std::filesystem::path executable_;
};

}  // namespace kalvero
