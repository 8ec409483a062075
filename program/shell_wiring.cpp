#include "program/shell_wiring.h"

namespace kalvero {

namespace {

void Run(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

Program& StartProgram(std::optional<Program>& program, const ProgramPorts& ports,
                      const ProgramOptions& options,
                      const std::function<void(MainWindowEvents*)>& setEvents) {
  program.emplace(ports, options);
  if (setEvents) setEvents(&*program);
  return *program;
}

void TearDownProgram(std::optional<Program>& program, const ShellTeardown& steps) {
  Run(steps.stopWatching);
  if (program) program->Stop();
  Run(steps.quietTray);
  Run(steps.quietWindow);
  Run(steps.closeWindow);
  Run(steps.removeTray);
}

}  // namespace kalvero
