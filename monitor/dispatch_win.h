// Sends a label file to the printer port through the Windows command shell: `cmd.exe /C copy /B`.
#pragma once

#include <chrono>
#include <string>

#include "monitor/dispatch_deadline.h"
#include "monitor/platform.h"
#include "monitor/print_command_win.h"

namespace kalvero {

struct CommandDispatcherOptions {
  std::wstring program{L"cmd.exe"};
  std::chrono::milliseconds copyTimeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  // The parallel port the copy goes to.
  std::wstring port{kPortDevice};
};

// True while another program holds the file open for writing.
bool IsOpenForWriting(const std::filesystem::path& file);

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
