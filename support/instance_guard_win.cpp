#include "support/instance_guard_win.h"

#include <string>

#include "support/utf16_win.h"

namespace kalvero {

InstanceGuard::InstanceGuard(std::string_view mutexName) {
  const std::wstring name = Widen(mutexName);
  mutex_.reset(CreateMutexW(nullptr, TRUE, name.c_str()));
  const DWORD error = GetLastError();
  if (!mutex_) return;
  if (error == ERROR_ALREADY_EXISTS) {
    mutex_.reset();
    return;
  }
  anotherCopyRuns_ = false;
}

bool JaEstaEmExecucao(std::string_view mutexName) {
  InstanceGuard guard(mutexName);
  if (guard.AnotherCopyRuns()) return true;
  guard.KeepUntilProcessEnds();
  return false;
}

}  // namespace kalvero
