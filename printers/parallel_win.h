// Sends a label file to the printer port through the Windows command shell: `cmd.exe /C copy /B`.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "printers/dispatcher.h"
#include "printers/parallel_command_win.h"
#include "printers/target.h"

namespace kalvero {

struct CommandDispatcherOptions {
  std::wstring program{kCommandProgram};
  // The parallel port the copy goes to.
  ParallelPort port;
  // Puts the copy's process into the job that ends it with this program; a test gives one that
  // refuses, as a system does where the program itself runs in a job that allows no other.
  std::function<bool(HANDLE job, HANDLE process)> assignToJob = [](HANDLE job, HANDLE process) {
    return AssignProcessToJobObject(job, process) != FALSE;
  };
};

class CommandDispatcher final : public Dispatcher {
 public:
  explicit CommandDispatcher(CommandDispatcherOptions options = {})
      : options_(std::move(options)) {}

  // Starts the copy hidden, in a job that ends it if this program ends first (even killed), and
  // waits for it to end. Given up (the stop, or the deadline), the copy is ended at once.
  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override;
  std::string Subject() const override;

 private:
  CommandDispatcherOptions options_;
};

}  // namespace kalvero
