// Instant pick-up on a Qt desktop: the folder watcher through QFileSystemWatcher (inotify on
// Linux) and the one-shot timer through a single-shot QTimer. Both report from the
// user-interface thread's event loop, so the callback runs wherever that loop is being pumped
// (the program's, a status pause's, a modal dialog's).
#pragma once

#include <sys/types.h>

#include <QFileSystemWatcher>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "pickup/pickup.h"

namespace kalvero {

// How often the watched folder is looked at. QFileSystemWatcher drops a path whose folder was
// deleted and cannot watch one that does not exist yet, so only a look now and then finds it once
// it is (made) there again; the look also catches a folder replaced under the watch unreported.
inline constexpr std::chrono::milliseconds kQtWatchRetryInterval{1000};

class QtFolderWatcher final : public FolderWatch {
 public:
  // `onLabelChanged` runs on the creating thread; what it throws is shown in the error box.
  explicit QtFolderWatcher(std::function<void()> onLabelChanged,
                           std::chrono::milliseconds retryInterval = kQtWatchRetryInterval);
  QtFolderWatcher(const QtFolderWatcher&) = delete;
  QtFolderWatcher& operator=(const QtFolderWatcher&) = delete;

  void Watch(const std::filesystem::path& folder) override;
  // True while the folder given last is being watched.
  bool Armed() const;

  // A folder as the file system knows it: another folder made under the same name differs.
  struct Identidade {
    dev_t device;
    ino_t inode;
    bool operator==(const Identidade&) const = default;
  };

 private:
  // Watches the folder (and the label in it, whose writes the folder does not report) when it is
  // there, reporting a label found; while it is not, looks again at every retry.
  void Arm();
  void Disarm();
  void RemoveWatches();
  void OnFolderChanged();
  void OnLabelFileChanged();
  void Report() noexcept;
  std::filesystem::path LabelPath() const;

  std::function<void()> onLabelChanged_;
  std::filesystem::path folder_;
  std::optional<Identidade> armedOn_;  // the folder the watch is on
  QFileSystemWatcher watcher_;
  QTimer retry_;
};

class QtOneShotTimer final : public OneShotTimer {
 public:
  // `onFire` runs from the event loop; what it throws is shown in the error box.
  explicit QtOneShotTimer(std::function<void()> onFire);
  QtOneShotTimer(const QtOneShotTimer&) = delete;
  QtOneShotTimer& operator=(const QtOneShotTimer&) = delete;

  void Start(std::chrono::milliseconds delay) override;
  // A stopped QTimer delivers no timeout that was due: nothing else is needed.
  void Cancel() override { timer_.stop(); }

 private:
  std::function<void()> onFire_;
  QTimer timer_;
};

}  // namespace kalvero
