#include "qt/dialogs_qt.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <system_error>

#include "program/app_info.h"

namespace kalvero {

namespace {

// The answers, in the users' language whatever translations Qt has.
constexpr char kSim[] = "Sim";
constexpr char kNao[] = "Não";

void Caixa(QWidget* owner, QMessageBox::Icon icon, const char* title, const std::string& text) {
  QMessageBox box(icon, QString::fromUtf8(title), QString::fromStdString(text), QMessageBox::Ok,
                  owner && owner->isVisible() ? owner : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

std::string FolderChooserStart(const FolderRequest& request) {
  std::error_code ignored;
  if (!request.initialSelection.empty() &&
      std::filesystem::is_directory(std::filesystem::path(request.initialSelection), ignored)) {
    return request.initialSelection;
  }
  return QDir::homePath().toStdString();
}

std::optional<std::string> ChooseFolderWithQt(QWidget* owner, const FolderRequest& request) {
  const QString chosen = QFileDialog::getExistingDirectory(
      owner && owner->isVisible() ? owner : nullptr, QString::fromStdString(request.title),
      QString::fromStdString(FolderChooserStart(request)), QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

void ShowWarningBox(QWidget* owner, const std::string& text) {
  Caixa(owner, QMessageBox::Warning, kTituloAviso, text);
}

void ShowErrorBox(QWidget* owner, const std::string& text) {
  Caixa(owner, QMessageBox::Critical, kApplicationTitle, text);
}

bool AskYesNo(QWidget* owner, const std::string& question) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kApplicationTitle),
                  QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No,
                  owner && owner->isVisible() ? owner : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(QString::fromUtf8(kSim));
  box.button(QMessageBox::No)->setText(QString::fromUtf8(kNao));
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace kalvero
