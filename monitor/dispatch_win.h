// Sends a label file to the printer port through the Windows command shell: `cmd.exe /C copy /B`.
#pragma once

#include <chrono>
#include <string>

#include "monitor/platform.h"

namespace kalvero {

// A copy that has not ended after this long is given up: a printer that never answers must not
// hold the monitor (and the end of the program) forever. Generous, so a slow printer taking a
// large label is not cut short.
inline constexpr std::chrono::milliseconds kCopyTimeout{std::chrono::minutes(5)};

// When the program is asked to end during a copy, the copy may still take this long: a label on
// its way is printed, but a stuck port does not hold the end of the program.
inline constexpr std::chrono::milliseconds kEndGrace{std::chrono::seconds(10)};

struct CommandDispatcherOptions {
  std::wstring program{L"cmd.exe"};
  std::chrono::milliseconds copyTimeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
};

class CommandDispatcher final : public Dispatcher {
 public:
  explicit CommandDispatcher(UiThread& ui, CommandDispatcherOptions options = {})
      : ui_(ui), options_(std::move(options)) {}

  bool IsBeingWritten(const std::filesystem::path& file) override;
  // Starts the copy hidden and waits for it to end while window events keep running. The copy
  // is stopped when the copy timeout passes, or the end grace after the program was asked to end.
  DispatchResult Dispatch(const std::filesystem::path& file) override;

 private:
  UiThread& ui_;
  CommandDispatcherOptions options_;
};

}  // namespace kalvero
