#include "qt/desktop_qt.h"

#include <sys/stat.h>
#include <time.h>

#include <QDesktopServices>
#include <QLocale>
#include <QUrl>

#include "support/executable.h"

namespace kalvero {

namespace {

// The first character of a locale's short format that is not part of a field: its separator.
std::string SeparadorDoFormato(const QString& format, char whenNone) {
  for (const QChar c : format) {
    if (!c.isLetter() && !c.isSpace()) return QString(c).toStdString();
  }
  return std::string(1, whenNone);
}

}  // namespace

bool OpenWithDesktop(const std::string& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

std::optional<VersionTime> PosixExecutableFacts::LastWriteTime() {
  const std::filesystem::path file = executable_.empty() ? CaminhoDoExecutavel() : executable_;
  struct stat status {};
  struct tm local {};
  if (stat(file.c_str(), &status) != 0 || !localtime_r(&status.st_mtime, &local)) {
    return std::nullopt;
  }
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
