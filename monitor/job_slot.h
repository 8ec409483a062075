// Never two print jobs in flight: a job given up at its deadline may still be running on a thread
// of its own (a call that delivers to the port cannot be interrupted), and the next label must
// wait for it to end rather than pile up behind it.
#pragma once

#include <atomic>

namespace kalvero {

class JobSlot {
 public:
  // Takes the slot; false while another job holds it.
  bool TryTake() {
    bool expected = false;
    return busy_.compare_exchange_strong(expected, true);
  }
  // Called by the job that took the slot, on whatever thread it ends.
  void Release() { busy_ = false; }
  bool Busy() const { return busy_; }

 private:
  std::atomic<bool> busy_{false};
};

}  // namespace kalvero
