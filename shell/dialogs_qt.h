// The standard dialogs, the file manager and the executable's facts on a Qt desktop.
#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/program_ports.h"

namespace kalvero {

// The caption of the warning: the users read Portuguese, and Qt has no caption of its own.
inline constexpr char kWarningCaption[] = "Aviso";

// Said when no program takes the folder to open; the folder follows, so the user can go there.
inline constexpr char kSemGerenciadorDeArquivos[] =
    "Nenhum programa para abrir pastas foi encontrado. A pasta monitorada é: ";

// The folder browser: the chosen folder, or nothing when the user cancels.
using FolderChooser =
    std::function<std::optional<std::string>(QWidget* owner, const FolderRequest& request)>;
// Where the folder browser opens: the preselected folder when it exists, else the user's home
// (never the process's current folder, which the user did not choose).
std::string FolderChooserStart(const FolderRequest& request);
// QFileDialog's folder browser titled with the request's text, opened at FolderChooserStart().
std::optional<std::string> ChooseFolderWithQt(QWidget* owner, const FolderRequest& request);

// Shows a warning or an error box and returns when it is closed.
using MessageBox = std::function<void(QWidget* owner, const std::string& text)>;
// kWarningCaption, the warning icon, the text, OK.
void ShowWarningBox(QWidget* owner, const std::string& text);
// The application title, the error icon, the text, OK.
void ShowErrorBox(QWidget* owner, const std::string& text);

// Asks a question answered "Sim" or "Não"; true for "Sim".
using ConfirmDialog = std::function<bool(QWidget* owner, const std::string& question)>;
// The application title, the question icon, the question, "Sim" and "Não"; "Não" is the default,
// so Enter pressed by habit changes nothing.
bool AskYesNo(QWidget* owner, const std::string& question);

// Opens a folder in the desktop's file manager; false when no program could be started for it.
using FolderOpener = std::function<bool(const std::string& folder)>;
bool OpenWithDesktop(const std::string& folder);

struct QtDialogsOptions {
  FolderChooser chooseFolder = ChooseFolderWithQt;
  MessageBox warning = ShowWarningBox;
  MessageBox error = ShowErrorBox;
  ConfirmDialog confirm = AskYesNo;
};

class QtDialogs final : public ProgramDialogs {
 public:
  QtDialogs(QWidget& owner, QtDialogsOptions options)
      : owner_(owner), options_(std::move(options)) {}
  void ShowWarning(const std::string& text) override { options_.warning(&owner_, text); }
  void ShowError(const std::string& message) override { options_.error(&owner_, message); }
  std::optional<std::string> ChooseFolder(const FolderRequest& request) override {
    return options_.chooseFolder(&owner_, request);
  }
  bool Confirm(const std::string& question) override { return options_.confirm(&owner_, question); }

 private:
  QWidget& owner_;
  QtDialogsOptions options_;
};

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
