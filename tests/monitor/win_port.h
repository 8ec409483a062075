// The captured printer port of the Wine test prefix (scripts/wine-prefix.sh): "LPT1:" writes to
// C:\kalvero-port\current\printer.out, and fails without that file; the folder
// C:\kalvero-port\stuck, renamed to "current", holds a FIFO nobody reads: a printer that never
// answers.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "fakes.h"

namespace kalvero::testing {

inline const std::filesystem::path kPortFolder = L"C:\\kalvero-port\\current";
inline const std::filesystem::path kPortFile = L"C:\\kalvero-port\\current\\printer.out";
inline const std::filesystem::path kStuckFolder = L"C:\\kalvero-port\\stuck";
inline const std::filesystem::path kSpareFolder = L"C:\\kalvero-port\\working";

// Each test starts with a working, empty port and leaves one behind.
class CapturedPort {
 public:
  CapturedPort() {
    // A run killed while its port was stuck left the FIFO as the port: put the port back first,
    // or this test's own first write would wait on the FIFO forever.
    if (GetFileAttributesW(kSpareFolder.c_str()) != INVALID_FILE_ATTRIBUTES) Unstick();
    Reset();
  }
  ~CapturedPort() {
    if (stuck_) Unstick();
    Reset();
  }
  CapturedPort(const CapturedPort&) = delete;
  CapturedPort& operator=(const CapturedPort&) = delete;

  std::string Captured() const { return ReadFile(kPortFile); }
  void Write(const std::string& bytes) { WriteFile(kPortFile, bytes); }
  void Unplug() { DeleteFileW(kPortFile.c_str()); }
  bool MakeStuck() {
    if (!MoveFileW(kPortFolder.c_str(), kSpareFolder.c_str())) return false;
    stuck_ = true;
    return MoveFileW(kStuckFolder.c_str(), kPortFolder.c_str()) != FALSE;
  }

 private:
  static void Unstick() {
    MoveFileW(kPortFolder.c_str(), kStuckFolder.c_str());
    MoveFileW(kSpareFolder.c_str(), kPortFolder.c_str());
  }
  void Reset() { WriteFile(kPortFile, ""); }
  bool stuck_ = false;
};

}  // namespace kalvero::testing
