// The standard dialogs on a Qt desktop: the message boxes, the question and the folder browser.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "program/error_boundary.h"
#include "program/program_ports.h"

namespace kalvero {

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
// kTituloAviso (the users read Portuguese, and Qt has no caption of its own), the warning icon,
// the text, OK.
void ShowWarningBox(QWidget* owner, const std::string& text);
// The application title, the error icon, the text, OK.
void ShowErrorBox(QWidget* owner, const std::string& text);

// The program's error boundary for every Qt slot and callback: runs `action` and shows any error
// it raises in the standard error box over `owner` (none: over no window); the program carries on.
template <typename Action>
void Guarded(QWidget* owner, Action&& action) noexcept {
  ShowingErrors([owner](const std::string& message) { ShowErrorBox(owner, message); },
                std::forward<Action>(action));
}

// Asks a question answered "Sim" or "Não"; true for "Sim".
using ConfirmDialog = std::function<bool(QWidget* owner, const std::string& question)>;
// The application title, the question icon, the question, "Sim" and "Não"; "Não" is the default,
// so Enter pressed by habit changes nothing.
bool AskYesNo(QWidget* owner, const std::string& question);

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
  // "Aviso" as well: the Linux program never had another word for it.
  void ShowSecondCopyWarning(const std::string& text) override { options_.warning(&owner_, text); }
  void ShowError(const std::string& message) override { options_.error(&owner_, message); }
  std::optional<std::string> ChooseFolder(const FolderRequest& request) override {
    return options_.chooseFolder(&owner_, request);
  }
  bool Confirm(const std::string& question) override { return options_.confirm(&owner_, question); }

 private:
  QWidget& owner_;
  QtDialogsOptions options_;
};

}  // namespace kalvero
