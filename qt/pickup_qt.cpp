#include "qt/pickup_qt.h"

#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "monitor/label_job.h"
#include "qt/dialogs_qt.h"

namespace kalvero {

namespace {

QString TextoDoCaminho(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// Which folder a path names now; nothing when it names none.
std::optional<QtFolderWatcher::Identidade> IdentidadeDe(const std::filesystem::path& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return QtFolderWatcher::Identidade{status.st_dev, status.st_ino};
}

bool ArquivoExiste(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}

}  // namespace

QtFolderWatcher::QtFolderWatcher(std::function<void()> onLabelChanged,
                                 std::chrono::milliseconds retryInterval)
    : onLabelChanged_(std::move(onLabelChanged)) {
  retry_.setInterval(retryInterval);
  QObject::connect(&retry_, &QTimer::timeout, [this] { Arm(); });
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged,
                   [this](const QString&) { OnFolderChanged(); });
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged,
                   [this](const QString&) { OnLabelFileChanged(); });
}

void QtFolderWatcher::Watch(const std::filesystem::path& folder) {
  if (folder == folder_ || (!folder.has_filename() && folder.parent_path() == folder_)) return;
  Disarm();
  // "/pasta/" and "/pasta" are one folder; the watcher lists it without the separator.
  folder_ = folder.has_filename() ? folder : folder.parent_path();
  if (!folder_.empty()) Arm();
}

bool QtFolderWatcher::Armed() const {
  return !folder_.empty() && watcher_.directories().contains(TextoDoCaminho(folder_));
}

void QtFolderWatcher::Arm() {
  if (folder_.empty()) return;
  // Looked at again at every retry, also while armed: a deletion the watcher did not report, or a
  // folder replaced by another of the same name, leaves a watch on a folder that is gone.
  retry_.start();
  const std::optional<Identidade> now = IdentidadeDe(folder_);
  if (Armed() && now == armedOn_) return;
  RemoveWatches();
  if (!now || !watcher_.addPath(TextoDoCaminho(folder_))) return;
  armedOn_ = now;
  // A label put there while nobody watched would otherwise wait for the monitor timer.
  OnLabelFileChanged();
}

void QtFolderWatcher::Disarm() {
  retry_.stop();
  RemoveWatches();
}

void QtFolderWatcher::RemoveWatches() {
  armedOn_.reset();
  const QStringList watched = watcher_.files() + watcher_.directories();
  if (!watched.isEmpty()) watcher_.removePaths(watched);
}

void QtFolderWatcher::OnFolderChanged() {
  // A deleted folder leaves the watcher's list; one made again under the same name is a new
  // folder, which only a new watch hears of.
  if (!Armed()) {
    Arm();
    return;
  }
  // Names come and go in the folder (the label filed away, other files): only a label that is
  // there now asks for a pass.
  OnLabelFileChanged();
}

void QtFolderWatcher::OnLabelFileChanged() {
  const QString label = TextoDoCaminho(LabelPath());
  if (!ArquivoExiste(LabelPath())) {
    // Moved away or deleted: the watcher dropped it already, or drops it now.
    if (watcher_.files().contains(label)) watcher_.removePath(label);
    return;
  }
  // The folder reports a label made, renamed or deleted there, but not its writes: a writer that
  // fills the file after creating it is heard through the file's own watch.
  if (!watcher_.files().contains(label)) watcher_.addPath(label);
  Report();
}

void QtFolderWatcher::Report() noexcept {
  if (onLabelChanged_) Guarded(nullptr, onLabelChanged_);
}

std::filesystem::path QtFolderWatcher::LabelPath() const {
  return folder_ / std::filesystem::path(std::string(kLabelFileName));
}

QtOneShotTimer::QtOneShotTimer(std::function<void()> onFire) : onFire_(std::move(onFire)) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (onFire_) Guarded(nullptr, onFire_);
  });
}

void QtOneShotTimer::Start(std::chrono::milliseconds delay) {
  timer_.start(delay);
}

}  // namespace kalvero
