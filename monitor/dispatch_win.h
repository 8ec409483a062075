// Sends a label file to the printer port through the Windows command shell: `cmd.exe /C copy /B`.
#pragma once

#include <string>

#include "monitor/platform.h"
#include "monitor/print_command_win.h"

namespace kalvero {

struct CommandDispatcherOptions {
  std::wstring program{L"cmd.exe"};
  // The parallel port the copy goes to.
  std::wstring port{kPortDevice};
};

class CommandDispatcher final : public Dispatcher {
 public:
  explicit CommandDispatcher(CommandDispatcherOptions options = {})
      : options_(std::move(options)) {}

  // Starts the copy hidden and waits for it to end. Given up (the stop, or the deadline), the copy
  // is ended at once.
  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override;
  std::string Subject() const override;

 private:
  CommandDispatcherOptions options_;
};

}  // namespace kalvero
