// The folder watcher on Windows.
//
// A worker thread owns the directory handle: it waits, with WaitForMultipleObjects, on an
// overlapped ReadDirectoryChangesW and on a control event that Watch() and the destructor set.
// When a change names the label file and the label is there, it posts one message to a
// message-only window of the user-interface thread, whose procedure calls the callback. So the
// callback runs from whatever message loop that thread is in (the program's, a status pause's
// event pumping, a modal dialog's), the event loop itself needs no change, and nothing polls
// for changes. Reports posted while one is still queued are merged into it.
//
// Besides looking at a label its writer holds (below), the only periodic work is on the worker,
// once per kWatchCheckInterval: while the folder is missing, a look whether it has appeared;
// while it is watched, its handle is closed and opened again. A handle held on a folder keeps a
// deleted folder in being until it is closed (under Wine, and on Windows without POSIX delete
// semantics): the folder cannot be made again meanwhile, and the old handle never hears of a new
// folder of the same name. Changes that go with the closed handle are not lost: a label whose
// size or time of last write differs from what was last seen is reported when the folder opens
// again.
//
// A label is reported once its changes have stopped for kLabelQuietInterval and no writer holds
// it open (a pass would only defer it); while one does, it is looked at again at that interval and
// reported once the writer has closed it, because Windows reports the writes but not always the
// close (Wine never does).
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "pickup/pickup.h"
#include "support/handle_win.h"
#include "win/message_window_win.h"

namespace kalvero {

inline constexpr std::chrono::milliseconds kWatchCheckInterval{1000};

class FolderWatcher final : public FolderWatch {
 public:
  // `onLabelChanged` runs on the creating thread; see MessageWindow::Handler for its errors.
  // Throws std::system_error when Windows refuses the window, the event or the thread.
  explicit FolderWatcher(std::function<void()> onLabelChanged,
                         std::chrono::milliseconds checkInterval = kWatchCheckInterval);
  ~FolderWatcher() override;
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  void Watch(const std::filesystem::path& folder) override;
  // True while the folder given last is being watched.
  bool Armed() const { return armed_; }

 private:
  void Work();
  void Report();

  std::function<void()> onLabelChanged_;
  std::chrono::milliseconds checkInterval_;
  std::mutex mutex_;
  std::filesystem::path requested_;  // under mutex_
  bool requestChanged_ = false;      // under mutex_
  bool stop_ = false;                // under mutex_
  std::atomic<bool> armed_{false};
  std::atomic<bool> reportQueued_{false};
  Handle control_;
  MessageWindow window_;
  std::thread worker_;
};

}  // namespace kalvero
