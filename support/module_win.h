// The running module, for the Win32 calls that load resources or register window classes.
#pragma once

#include <windows.h>

namespace kalvero {

// The executable's own module: the program is one static exe, so its resources and window classes
// all belong to it.
inline HINSTANCE ModuleInstance() {
  return GetModuleHandleW(nullptr);
}

}  // namespace kalvero
