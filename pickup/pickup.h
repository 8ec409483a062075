// Instant pick-up: a change that concerns the label file starts a pass at once instead of at the
// monitor timer's next tick. The coordinator is portable; each shell brings a folder watcher that
// feeds it and a one-shot timer that calls it back from the event loop.
#pragma once

#include <chrono>
#include <filesystem>

namespace kalvero {

// How long a change waits before its pass: a writer creating, filling and closing the label sends
// several changes within a few milliseconds, and they all ask for the same pass. Well under the
// 0.3 s within which a dropped label must be looked at.
inline constexpr std::chrono::milliseconds kPickupDelay{100};

// Watches one folder for changes that concern the label file and reports them, on the
// user-interface thread, through the callback its shell gives it.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // Watches `folder` instead of the folder watched so far (the same folder again changes
  // nothing, so it may be given at every pass); the empty path stops watching. A
  // folder that does not exist yet, or goes away, or is replaced by another of the same name, is
  // watched again once it is there; a label found there at that moment is reported.
  virtual void Watch(const std::filesystem::path& folder) = 0;
};

// A timer that fires once, from the user-interface thread's event loop.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // Fires once after `delay`, replacing any pending firing. Never throws: a timer the system
  // refuses just never fires, and the monitor timer's next tick serves the label instead.
  virtual void Start(std::chrono::milliseconds delay) = 0;
  // Drops a pending firing, including one the system has already queued.
  virtual void Cancel() = 0;
};

// Starts one pass: the monitor timer's tick handler, with its statuses and pauses. The pass may
// run elsewhere (the pass's worker thread); its end is reported to PickupCoordinator::OnPassEnded
// on the user-interface thread, possibly from inside RunPass.
class PassRunner {
 public:
  virtual ~PassRunner() = default;
  virtual void RunPass() = 0;
};

// Every pass goes through here, whoever asks for it, on the user-interface thread: it is the one
// guard that keeps passes one at a time. A pass asked for while one runs follows it, never runs
// beside it on the same label.
class PickupCoordinator {
 public:
  PickupCoordinator(PassRunner& runner, OneShotTimer& timer,
                    std::chrono::milliseconds delay = kPickupDelay)
      : runner_(runner), timer_(timer), delay_(delay) {}

  // The folder watcher saw a change that concerns the label file. A pass follows within the
  // pick-up delay, or right after the pass now running; a burst of changes runs at most two.
  void OnLabelChanged();
  // The one-shot timer fired.
  void OnPickupDue();
  // The monitor timer ticked: runs a pass now, unless one is running.
  void OnTimerTick();
  // The pass started last has ended (its closing status was shown). A change seen meanwhile
  // gets its pass now, after the pick-up delay.
  void OnPassEnded();

  // From the start of a pass to the report of its end.
  bool PassRunning() const { return running_; }

 private:
  void RunPass();
  void Schedule();

  PassRunner& runner_;
  OneShotTimer& timer_;
  std::chrono::milliseconds delay_;
  bool running_ = false;
  bool scheduled_ = false;  // the one-shot timer is set for a pass
  bool followUp_ = false;   // a change came during the running pass: one more pass after it
};

}  // namespace kalvero
