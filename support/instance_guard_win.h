// The single-instance guard: a named mutex in the user's session that the first copy of the
// program creates and holds until it ends.
#pragma once

#include <windows.h>

#include <string_view>

#include "support/handle_win.h"

namespace kalvero {

// Name of the program's mutex, without a namespace prefix: it lives in the user's session.
inline constexpr char kInstanceMutexName[] = "KALVERO_ASSISTENTE_ARGOX";

class InstanceGuard {
 public:
  // Creates the mutex with this copy as its initial owner, or opens the existing one. A copy that
  // is refused closes its handle at once: otherwise, while it still shows its warning, it would
  // keep the mutex alive after the first copy has ended and refuse a copy started meanwhile.
  explicit InstanceGuard(std::string_view mutexName = kInstanceMutexName);

  // True when another copy holds the mutex, or when the mutex could not be had at all.
  bool AnotherCopyRuns() const { return anotherCopyRuns_; }
  // True while this guard holds a handle on the mutex (the copy that may run).
  bool HoldsMutex() const { return static_cast<bool>(mutex_); }
  // Gives the handle up to the process: Windows closes it when the process ends.
  void KeepUntilProcessEnds() { mutex_.release(); }

 private:
  Handle mutex_;
  bool anotherCopyRuns_ = true;
};

// True when the program must not go on because another copy runs (or setting up the guard
// failed). The copy that may run keeps its handle on the mutex until the process ends.
bool JaEstaEmExecucao(std::string_view mutexName = kInstanceMutexName);

}  // namespace kalvero
