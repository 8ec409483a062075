#include "pickup/pickup.h"

namespace kalvero {

void PickupCoordinator::OnLabelChanged() {
  // The running pass may have looked at the folder before this change: one more pass follows it.
  if (running_) {
    followUp_ = true;
    return;
  }
  if (!scheduled_) Schedule();
}

void PickupCoordinator::OnPickupDue() {
  // A firing from before a pass began is stale: that pass has already looked at the folder.
  if (!scheduled_ || running_) return;
  RunPass();
}

void PickupCoordinator::OnTimerTick() {
  if (running_) return;
  RunPass();
}

void PickupCoordinator::Schedule() {
  scheduled_ = true;
  timer_.Start(delay_);
}

void PickupCoordinator::RunPass() {
  // This pass sees every change made before it starts.
  timer_.Cancel();
  scheduled_ = false;
  followUp_ = false;
  running_ = true;
  try {
    runner_.RunPass();
  } catch (...) {
    // Never started: nothing will report its end.
    OnPassEnded();
    throw;
  }
}

void PickupCoordinator::OnPassEnded() {
  if (!running_) return;
  running_ = false;
  if (followUp_) {
    followUp_ = false;
    Schedule();
  }
}

}  // namespace kalvero
