// The captured printer port of the Wine test prefix (scripts/wine-prefix.sh): "LPT1:" writes to
// C:\kalvero-port\current\printer.out, and fails without that file; the folder
// C:\kalvero-port\stuck, renamed to "current", holds a FIFO nobody reads: a printer that never
// answers; the folder C:\kalvero-port\full likewise a port that fails every write.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "tests/doubles/fakes.h"

namespace kalvero::testing {

inline const std::filesystem::path kPortFolder = L"C:\\kalvero-port\\current";
inline const std::filesystem::path kPortFile = L"C:\\kalvero-port\\current\\printer.out";
inline const std::filesystem::path kStuckFolder = L"C:\\kalvero-port\\stuck";
inline const std::filesystem::path kFullFolder = L"C:\\kalvero-port\\full";
inline const std::filesystem::path kSpareFolder = L"C:\\kalvero-port\\working";

// Each test starts with a working, empty port and leaves one behind.
class CapturedPort {
 public:
  CapturedPort() {
    // A run killed while its port was swapped left the swapped folder (the one missing from its
    // place) as the port: put the port back first, or this test's own first write would wait on
    // the FIFO forever.
    if (Exists(kSpareFolder)) SwapBack(Exists(kStuckFolder) ? kFullFolder : kStuckFolder);
    Reset();
  }
  ~CapturedPort() {
    if (swappedIn_) SwapBack(*swappedIn_);
    Reset();
  }
  CapturedPort(const CapturedPort&) = delete;
  CapturedPort& operator=(const CapturedPort&) = delete;

  std::string Captured() const { return ReadFile(kPortFile); }
  void Write(const std::string& bytes) { WriteFile(kPortFile, bytes); }
  void Unplug() { DeleteFileW(kPortFile.c_str()); }
  bool MakeStuck() { return SwapIn(kStuckFolder); }
  bool MakeFull() { return SwapIn(kFullFolder); }

 private:
  // `folder` becomes the port's, until the end of the test.
  bool SwapIn(const std::filesystem::path& folder) {
    if (!MoveFileW(kPortFolder.c_str(), kSpareFolder.c_str())) return false;
    swappedIn_ = &folder;
    return MoveFileW(folder.c_str(), kPortFolder.c_str()) != FALSE;
  }
  static void SwapBack(const std::filesystem::path& folder) {
    MoveFileW(kPortFolder.c_str(), folder.c_str());
    MoveFileW(kSpareFolder.c_str(), kPortFolder.c_str());
  }
  static bool Exists(const std::filesystem::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  void Reset() { WriteFile(kPortFile, ""); }
  const std::filesystem::path* swappedIn_ = nullptr;
};

}  // namespace kalvero::testing
