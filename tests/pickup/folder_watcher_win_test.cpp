// The Windows folder watcher and one-shot timer, under Wine: reports reach the user-interface
// thread through its message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "monitor/label_job.h"
#include "support/handle_win.h"
#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"
#include "win/folder_watcher_win.h"
#include "win/one_shot_timer_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;

// Generous: a loaded 2-core machine under Wine. No test waits this long when it passes, except
// for the quiet periods below.
constexpr auto kDeadline = 10s;
// How long a test watches for a report that must not come.
constexpr auto kQuietPeriod = 600ms;
// Long enough for every notification of a previous step to have been delivered.
constexpr auto kSettle = 300ms;

// A write that fails would look like a change the watcher missed.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) ADD_FAILURE() << "could not write " << file;
}

// Handles the thread's messages, as the program's loop does, until `done` or the deadline.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds deadline = kDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= 0ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

// Waits, without handling anything (the thread is busy), until a message between `first` and
// `last` waits in the thread's queue; false when none came within the deadline.
bool WaitUntilQueued(UINT first, UINT last) {
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  MSG msg;
  while (!PeekMessageW(&msg, nullptr, first, last, PM_NOREMOVE)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

class FolderWatcherTest : public ::testing::Test {
 protected:
  void WatchAndSettle(const fs::path& folder) {
    watcher_.Watch(folder);
    ASSERT_TRUE(PumpUntil([&] { return watcher_.Armed(); }));
    PumpFor(kSettle);
    reports_ = 0;
  }
  bool Reported() {
    return PumpUntil([&] { return reports_ > 0; });
  }
  bool StaysQuiet() {
    PumpFor(kQuietPeriod);
    return reports_ == 0;
  }
  fs::path Label(const fs::path& folder) const { return folder / std::string(kLabelFileName); }

  TempFolder temp_{u8"kalvero-watch-ção"};
  fs::path folder_ = temp_.path() / "Etiquetas";
  int reports_ = 0;
  // A short check interval: a folder made again is found well within a test's patience.
  FolderWatcher watcher_{[this] { ++reports_; }, 200ms};
};

TEST_F(FolderWatcherTest, ReportsChangesThatBringALabelAndNothingElse) {
  fs::create_directories(folder_);
  const struct {
    const char* name;
    std::function<void()> change;
    bool reported;
  } cases[] = {
      {"label dropped", [&] { WriteFile(Label(folder_), "^XA^XZ"); }, true},
      {"label rewritten", [&] { WriteFile(Label(folder_), "^XA^FDx^XZ"); }, true},
      {"label filed away", [&] { fs::rename(Label(folder_), folder_ / "Impressos.txt"); }, false},
      {"another file", [&] { WriteFile(folder_ / "outro.txt", "x"); }, false},
      {"label renamed in", [&] { fs::rename(folder_ / "outro.txt", Label(folder_)); }, true},
      {"label deleted", [&] { fs::remove(Label(folder_)); }, false},
      {"label in other case", [&] { WriteFile(folder_ / "etiqueta_os214plus.TXT", "^XA^XZ"); },
       true},
      {"file in a subfolder",
       [&] {
         fs::create_directories(folder_ / "Impressos");
         WriteFile(folder_ / "Impressos" / std::string(kLabelFileName), "x");
       },
       false},
  };
  WatchAndSettle(folder_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_ = 0;
    c.change();
    if (c.reported) {
      EXPECT_TRUE(Reported());
      PumpFor(kSettle);  // the rest of this change's notifications
    } else {
      EXPECT_TRUE(StaysQuiet());
    }
  }
}

TEST_F(FolderWatcherTest, ALabelHeldOpenByItsWriterIsReportedWhenTheWriterClosesIt) {
  fs::create_directories(folder_);
  WatchAndSettle(folder_);
  FileHandle writer(CreateFileW(Label(folder_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(writer.get(), "^XA^XZ", 6, &written, nullptr));
  // A pass now would only find the label unfinished.
  EXPECT_TRUE(StaysQuiet());
  writer.reset();  // no more writes: the close alone
  EXPECT_TRUE(Reported());
}

TEST_F(FolderWatcherTest, AFolderDeletedAndMadeAgainIsWatchedAgain) {
  fs::create_directories(folder_);
  WatchAndSettle(folder_);
  fs::remove_all(folder_);
  ASSERT_TRUE(PumpUntil([&] { return !watcher_.Armed(); }));
  EXPECT_TRUE(StaysQuiet());

  fs::create_directories(folder_);
  ASSERT_TRUE(PumpUntil([&] { return watcher_.Armed(); }));
  PumpFor(kSettle);
  reports_ = 0;
  WriteFile(Label(folder_), "^XA^XZ");
  EXPECT_TRUE(Reported());
}

TEST_F(FolderWatcherTest, AFolderReplacedUnderTheSameNameIsWatchedAgain) {
  fs::create_directories(folder_);
  WatchAndSettle(folder_);
  fs::rename(folder_, temp_.path() / "antiga");
  fs::create_directories(folder_);
  // The old folder's handle tells nothing of the new one: the check finds the swap, and the
  // label is reported either as a change or, dropped before the swap was found, when the new
  // folder is watched.
  PumpFor(kSettle);
  WriteFile(Label(folder_), "^XA^XZ");
  EXPECT_TRUE(Reported());
}

TEST_F(FolderWatcherTest, AFolderThatAppearsWithALabelInItIsReported) {
  watcher_.Watch(folder_);
  PumpFor(kSettle);
  EXPECT_FALSE(watcher_.Armed());
  const fs::path made = temp_.path() / "pronta";
  fs::create_directories(made);
  WriteFile(Label(made), "^XA^XZ");
  fs::rename(made, folder_);
  EXPECT_TRUE(Reported());
  EXPECT_TRUE(watcher_.Armed());
}

TEST_F(FolderWatcherTest, WatchingAnotherFolderLeavesTheFirst) {
  const fs::path other = temp_.path() / "Outra";
  fs::create_directories(folder_);
  fs::create_directories(other);
  WatchAndSettle(folder_);
  WatchAndSettle(other);
  WriteFile(Label(folder_), "^XA^XZ");
  EXPECT_TRUE(StaysQuiet());
  WriteFile(Label(other), "^XA^XZ");
  EXPECT_TRUE(Reported());

  // Given again at every pass, the same folder asks for nothing while its label waits.
  PumpFor(kSettle);
  reports_ = 0;
  for (int i = 0; i < 5; ++i) watcher_.Watch(other);
  EXPECT_TRUE(StaysQuiet());
  EXPECT_TRUE(watcher_.Armed());

  watcher_.Watch({});
  PumpFor(kSettle);
  reports_ = 0;
  EXPECT_FALSE(watcher_.Armed());
  WriteFile(Label(other), "^XA^FD2^XZ");
  EXPECT_TRUE(StaysQuiet());
}

TEST_F(FolderWatcherTest, ABurstOfChangesIsOneReportWhileItWaits) {
  fs::create_directories(folder_);
  WatchAndSettle(folder_);
  // The thread is busy (a status pause): the reports wait in its queue, merged into one.
  for (int i = 0; i < 20; ++i) {
    WriteFile(Label(folder_), std::string(static_cast<std::size_t>(i + 1), 'x'));
    Sleep(5);
  }
  ASSERT_TRUE(WaitUntilQueued(WM_APP, 0xBFFF)) << "no report";
  int queued = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_APP, 0xBFFF, PM_REMOVE)) {
    ++queued;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(reports_, 1);
  reports_ = 0;
  EXPECT_TRUE(StaysQuiet()) << "the burst was reported again";
}

TEST(WindowOneShotTimer, FiresOnceAfterItsDelayUnlessCancelled) {
  int fired = 0;
  WindowOneShotTimer timer([&] { ++fired; });
  timer.Start(50ms);
  EXPECT_TRUE(PumpUntil([&] { return fired > 0; }));
  PumpFor(kQuietPeriod);
  EXPECT_EQ(fired, 1);

  timer.Start(50ms);
  timer.Cancel();
  PumpFor(kQuietPeriod);
  EXPECT_EQ(fired, 1);

  // Cancelled after the system queued the firing: still nothing.
  timer.Start(10ms);
  ASSERT_TRUE(WaitUntilQueued(WM_TIMER, WM_TIMER));
  timer.Cancel();
  PumpFor(kQuietPeriod);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace kalvero
