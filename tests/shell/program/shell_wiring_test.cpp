// The order every shell takes its program down in: the last pass must still show and record its
// label on a window and a tray that are there, and nothing the shell reports may reach a program
// that has stopped.
#include "program/shell_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_fixture.h"

namespace kalvero {
namespace {

using ShellWiringTest = testing::ProgramTest;

TEST_F(ShellWiringTest, TheWindowAndTheTrayAreHandedTheProgramTheyWereMadeForAndTakenItBack) {
  struct Window {
    MainWindowEvents* handed = nullptr;
    void SetEvents(MainWindowEvents* events) { handed = events; }
  } shown;
  struct Tray {
    TrayMenuEvents* handed = nullptr;
    void SetEvents(TrayMenuEvents* events) { handed = events; }
  } icon;
  Program& made = StartProgram(program,
                               ProgramPorts{loop, timer, window, tray, dialogs, instance, settings,
                                            fileManager, executable, printers},
                               ProgramOptions{}, shown, icon);
  ASSERT_TRUE(program.has_value());
  EXPECT_EQ(&made, &*program);
  EXPECT_EQ(shown.handed, static_cast<MainWindowEvents*>(&*program));
  EXPECT_EQ(icon.handed, static_cast<TrayMenuEvents*>(&*program));

  bool stoppedFirst = false;
  TearDownProgram(program, shown, icon, {.closeWindow = [&] {
                    stoppedFirst = program->EndRequest().stop_requested() &&
                                   shown.handed == nullptr && icon.handed == nullptr;
                  }});
  EXPECT_TRUE(stoppedFirst) << "the window closed before the program stopped and both went quiet";
}

TEST_F(ShellWiringTest, TheProgramStopsAfterTheWatcherAndBeforeTheTrayAndTheWindowGo) {
  struct Case {
    const char* name;
    bool started;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a program that runs",
       true,
       {"watcher (running)", "tray (stopped)", "window events (stopped)", "window (stopped)",
        "icon (stopped)"}},
      // A shell whose program was never made (its window failed) still undoes what it wired.
      {"no program", false, {"watcher", "tray", "window events", "window", "icon"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    if (c.started) Prog();
    std::vector<std::string> steps;
    const auto step = [&](const char* name) {
      return [&steps, this, name] {
        std::string entry = name;
        if (program) entry += program->EndRequest().stop_requested() ? " (stopped)" : " (running)";
        steps.push_back(entry);
      };
    };
    TearDownProgram(program, {.stopWatching = step("watcher"),
                              .quietTray = step("tray"),
                              .quietWindow = step("window events"),
                              .closeWindow = step("window"),
                              .removeTray = step("icon")});
    EXPECT_EQ(steps, c.expected);
  }
}

// A shell whose tray leaves with its own object gives no step for it.
TEST_F(ShellWiringTest, AStepNotGivenIsSkipped) {
  Prog();
  int closed = 0;
  TearDownProgram(program, {.closeWindow = [&] { ++closed; }});
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(program->EndRequest().stop_requested());
}

}  // namespace
}  // namespace kalvero
