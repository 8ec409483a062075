// Waking the worker on Windows: a thread message ends its printer's MsgWaitForMultipleObjects.
#include <windows.h>

#include <cstdint>

namespace kalvero {

std::uint64_t PrepareThreadWake() {
  MSG message;
  // The thread's message queue exists from now on, so no message sent to wake it is lost.
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  return GetCurrentThreadId();
}

void WakeThread(std::uint64_t systemId) {
  PostThreadMessageW(static_cast<DWORD>(systemId), WM_NULL, 0, 0);
}

void RunThreadMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace kalvero
