/*
 * Converts between the program's UTF-8 std::string values and Qt's QString around modal dialogs,
 * the desktop's folder opening and locale queries. The dialog functions block until the user
 * answers, and take the owner as parent only while it is visible, so a window hidden in the tray
 * still gets a standalone dialog. File times come from POSIX calls instead, with failure reported
 * as an empty optional.
 */
#include "shell/dialogs_qt.h"

#include <sys/stat.h>
#include <time.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <filesystem>
#include <system_error>

#include "shell/app_info.h"
#include "support/executable.h"

namespace kalvero {

namespace {

// The answers, in the users' language whatever translations Qt has.
constexpr char kSim[] = "Sim";
constexpr char kNao[] = "Não";

// The first character of a locale's short format that is not part of a field: its separator.
std::string SeparadorDoFormato(const QString& format, char whenNone) {
  // Letters are field codes, so "dd/MM/yyyy" yields "/" and "HH:mm" yields ":"; a format holding
  // only letters and spaces falls through to whenNone.
  for (const QChar c : format) {
    if (!c.isLetter() && !c.isSpace()) return QString(c).toStdString();
  }
  return std::string(1, whenNone);
}

void Caixa(QWidget* owner, QMessageBox::Icon icon, const char* title, const std::string& text) {
  QMessageBox box(icon, QString::fromUtf8(title), QString::fromStdString(text), QMessageBox::Ok,
                  owner && owner->isVisible() ? owner : nullptr);
  // Without this Qt guesses the format, and a message containing tags would be rendered as markup
  // instead of shown literally.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

std::string FolderChooserStart(const FolderRequest& request) {
  std::error_code ignored;
  // The error_code overload makes an unreadable or malformed path count as no folder instead of
  // throwing.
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
  // Cancelling gives an empty string, which becomes nullopt so callers cannot mistake it for a
  // path.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

void ShowWarningBox(QWidget* owner, const std::string& text) {
  Caixa(owner, QMessageBox::Warning, kWarningCaption, text);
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
  // Escape or closing the box therefore counts as "Não", and only an explicit "Sim" returns true.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

bool OpenWithDesktop(const std::string& folder) {
  // fromLocalFile escapes characters such as "#" that would otherwise be parsed as URL syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

std::optional<VersionTime> PosixExecutableFacts::LastWriteTime() {
  const std::filesystem::path file = executable_.empty() ? CaminhoDoExecutavel() : executable_;
  struct stat status {};
  struct tm local {};
  if (stat(file.c_str(), &status) != 0 || !localtime_r(&status.st_mtime, &local)) {
    return std::nullopt;
  }
  // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024,
  // month 1.
  return VersionTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min};
}

std::string PosixExecutableFacts::DateSeparatorSetting() {
  return SeparadorDoFormato(QLocale::system().dateFormat(QLocale::ShortFormat),
                            kStandardDateSeparator);
}

std::string PosixExecutableFacts::TimeSeparatorSetting() {
  return SeparadorDoFormato(QLocale::system().timeFormat(QLocale::ShortFormat),
                            kStandardTimeSeparator);
}

}  // namespace kalvero
