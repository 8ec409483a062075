// Programs the Windows tests start beside their own executable, as another process would run.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "support/handle_win.h"

namespace kalvero::testing {

// A program beside this test's executable.
inline std::wstring Beside(const wchar_t* program) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(self).parent_path() / program).wstring();
}

// Starts `commandLine` without a window; null when it could not be started.
inline Handle StartProcess(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &info)) {
    return Handle();
  }
  CloseHandle(info.hThread);
  return Handle(info.hProcess);
}

}  // namespace kalvero::testing
