// The program layer's test fixture: a program built lazily over fakes of every port, all writing
// into one event log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "history/local_time.h"
#include "monitor/folder.h"
#include "pickup/pickup.h"
#include "program/program.h"
#include "program_fakes.h"
#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

namespace kalvero::testing {

namespace fs = std::filesystem;

// Lets `program` come to rest, as the window's loop would: its workers finish what they were given
// (nothing else writes into the log meanwhile), then the window's thread runs what they posted,
// until nothing is left. The real loop drops what a task throws; here it is a fault of the
// program, whose every task keeps its errors inside its own boundary.
inline void Settle(Program& program, FakeLoop& loop) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    while (!program.Settled()) {
      if (std::chrono::steady_clock::now() >= end) {
        ADD_FAILURE() << "the program never came to rest";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!loop.RunAllPosted()) break;
  }
  EXPECT_TRUE(loop.thrown.empty()) << "a task escaped the program's boundary: " << loop.thrown[0];
}

class ProgramTest : public ::testing::Test {
 protected:
  Program& Prog() {
    if (!program) {
      program.emplace(
          ProgramPorts{loop, timer, window, tray, dialogs, instance, settings, fileManager,
                       executable, printers, folderWatch, pickupTimer, labelWindow},
          ProgramOptions{
              .statusPause = std::chrono::milliseconds(0),
              .clock = [this] { return now; },
              .openArchive = [this](const fs::path& folder, const ArchiveLimits&,
                                    ArchiveFailure& failure) -> std::unique_ptr<LabelArchive> {
                archiveFolder = folder;
                if (!archiveOpenFailure.empty()) {
                  failure.text = archiveOpenFailure;
                  return nullptr;
                }
                auto opened = std::make_unique<FakeArchive>(folder);
                archive = opened.get();
                return opened;
              },
              .systemLog = systemLog});
    }
    return *program;
  }

  std::string Folder(const fs::path& path) const { return TextFromPath(path) + kPathSeparator; }
  // A folder "Etiquetas" holding one label, stored as the folder to monitor.
  fs::path StoreFolderWithALabel() {
    const fs::path labels = temp.path() / "Etiquetas";
    fs::create_directories(labels);
    WriteFile(labels / std::string(kLabelFileName), "^XA^XZ");
    settings.stored = Folder(labels);
    return labels;
  }

  void Settle() {
    if (program) testing::Settle(*program, loop);
  }
  // A tick of the monitor timer, run to the pass's end.
  void Tick() {
    Prog().TimerMonitorArgoxTimer();
    Settle();
  }

  // A fresh log from here on.
  void Mark() { log.clear(); }

  TempFolder temp{u8"kalvero-program"};
  EventLog log;
  FakeLoop loop{log};
  FakeTimer timer{log};
  FakeWindow window{log};
  FakeTray tray{log};
  FakeDialogs dialogs{log};
  FakeInstance instance{log};
  FakeSettings settings{log};
  FakeFileManager fileManager;
  FakeExecutable executable;
  FakePrinters printers{log};
  // Pick-up parts a test hands the program; none by default.
  FolderWatch* folderWatch = nullptr;
  OneShotTimer* pickupTimer = nullptr;
  // The shell's window "Etiqueta"; none by default, as a shell without one.
  LabelWindowView* labelWindow = nullptr;
  // The system's log a test hands the program; none by default.
  std::shared_ptr<SystemLog> systemLog;
  LocalTime now{2026, 12, 15, 10, 31, 2};
  // The archive the program opened (owned by it), where, and why opening it fails (none: it
  // opens).
  FakeArchive* archive = nullptr;
  fs::path archiveFolder;
  std::string archiveOpenFailure;
  std::optional<Program> program;
};

}  // namespace kalvero::testing
