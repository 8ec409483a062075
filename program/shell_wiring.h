// What every composition root does around its Program, so the shells keep only their widgets:
// the program made once every port exists, and taken down in the one order that lets the last
// pass show and record its label while the window and the tray are still there.
#pragma once

#include <functional>
#include <optional>

#include "program/program.h"

namespace kalvero {

// Makes the program over the shell's ports and hands the window and the tray their events (until
// then their controls report to nothing). Window: the shell's main window, with
// SetEvents(MainWindowEvents*); Tray: the shell's tray, with SetEvents(TrayMenuEvents*), which maps
// its menu and balloon to those events once.
template <class Window, class Tray>
Program& StartProgram(std::optional<Program>& program, const ProgramPorts& ports,
                      const ProgramOptions& options, Window& window, Tray& tray) {
  program.emplace(ports, options);
  window.SetEvents(&*program);
  tray.SetEvents(&*program);
  return *program;
}

// The shell's steps of taking the program down; an empty one is skipped.
struct ShellTeardown {
  // The folder watcher goes: no change is reported from now on.
  std::function<void()> stopWatching = {};
  // The tray's menu and balloon reach nothing (its SetEvents(nullptr)).
  std::function<void()> quietTray = {};
  // The window's controls report to nothing (its SetEvents(nullptr)).
  std::function<void()> quietWindow = {};
  // The window goes, quietly.
  std::function<void()> closeWindow = {};
  // The icon leaves the notification area.
  std::function<void()> removeTray = {};
};

// Stops watching, then stops the program (the pass under way ends and its last label is recorded
// and shown), then quiets the tray and the window, closes the window and removes the icon.
void TearDownProgram(std::optional<Program>& program, const ShellTeardown& steps);

// The same for the window and the tray StartProgram handed their events: each is quieted with its
// SetEvents(nullptr) in its turn, in place of the steps' own.
template <class Window, class Tray>
void TearDownProgram(std::optional<Program>& program, Window& window, Tray& tray,
                     ShellTeardown steps) {
  steps.quietTray = [&tray] { tray.SetEvents(nullptr); };
  steps.quietWindow = [&window] { window.SetEvents(nullptr); };
  TearDownProgram(program, steps);
}

}  // namespace kalvero
