#include "program/shell_wiring.h"

namespace kalvero {

namespace {

void Run(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

void TearDownProgram(std::optional<Program>& program, const ShellTeardown& steps) {
  Run(steps.stopWatching);
  if (program) program->Stop();
  Run(steps.quietTray);
  Run(steps.quietWindow);
  Run(steps.closeWindow);
  Run(steps.removeTray);
}

}  // namespace kalvero
