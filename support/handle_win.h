// A move-only owner of one Win32 handle, released with the function that matches its kind.
#pragma once

#include <windows.h>

#include <utility>

namespace kalvero {

template <typename T, auto Release, auto Invalid = nullptr>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, Invalid());
    }
    return *this;
  }

  T get() const { return handle_; }
  explicit operator bool() const { return handle_ != Invalid(); }
  T release() { return std::exchange(handle_, Invalid()); }
  void reset(T handle = Invalid()) {
    if (handle_ != Invalid()) Release(handle_);
    handle_ = handle;
  }

 private:
  T handle_ = Invalid();
};

namespace handle_detail {
inline HANDLE NoHandle() {
  return nullptr;
}
inline HANDLE NoFile() {
  return INVALID_HANDLE_VALUE;
}
template <typename T>
T Null() {
  return nullptr;
}
inline void CloseKernelHandle(HANDLE h) {
  ::CloseHandle(h);
}
inline void DestroyMenuHandle(HMENU h) {
  ::DestroyMenu(h);
}
inline void DestroyIconHandle(HICON h) {
  ::DestroyIcon(h);
}
inline void DeleteGdiObject(HGDIOBJ h) {
  ::DeleteObject(h);
}
inline void DestroyWindowHandle(HWND h) {
  ::DestroyWindow(h);
}
inline void CloseRegistryKey(HKEY h) {
  ::RegCloseKey(h);
}
inline void DeregisterEventSourceHandle(HANDLE h) {
  ::DeregisterEventSource(h);
}
}  // namespace handle_detail

// Process, mutex and other kernel objects (null when absent).
using Handle = UniqueHandle<HANDLE, handle_detail::CloseKernelHandle, handle_detail::NoHandle>;
// Files opened with CreateFileW (INVALID_HANDLE_VALUE when absent).
using FileHandle = UniqueHandle<HANDLE, handle_detail::CloseKernelHandle, handle_detail::NoFile>;
using MenuHandle =
    UniqueHandle<HMENU, handle_detail::DestroyMenuHandle, handle_detail::Null<HMENU>>;
using IconHandle =
    UniqueHandle<HICON, handle_detail::DestroyIconHandle, handle_detail::Null<HICON>>;
using FontHandle = UniqueHandle<HFONT, handle_detail::DeleteGdiObject, handle_detail::Null<HFONT>>;
using BitmapHandle =
    UniqueHandle<HBITMAP, handle_detail::DeleteGdiObject, handle_detail::Null<HBITMAP>>;
using WindowHandle =
    UniqueHandle<HWND, handle_detail::DestroyWindowHandle, handle_detail::Null<HWND>>;
// Registry keys opened with RegOpenKeyExW.
using RegistryKey = UniqueHandle<HKEY, handle_detail::CloseRegistryKey, handle_detail::Null<HKEY>>;
// An event log source opened with RegisterEventSourceW.
using EventSourceHandle =
    UniqueHandle<HANDLE, handle_detail::DeregisterEventSourceHandle, handle_detail::NoHandle>;

}  // namespace kalvero
