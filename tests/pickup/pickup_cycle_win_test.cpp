// Instant pick-up with the real pieces under Wine: the folder watcher, the coordinator and its
// one-shot timer in front of the real monitor cycle, its ten-second timer, its one-second status
// pauses and the real dispatch to the captured LPT1. Nothing is shortened: a label printed well
// before the timer's first tick was printed by the pick-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "monitor/folder.h"
#include "monitor/monitor_cycle.h"
#include "printers/parallel_win.h"
#include "program/worker_thread.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/win_port.h"
#include "tests/temp_folder.h"
#include "win/event_loop_win.h"
#include "win/folder_watcher_win.h"
#include "win/one_shot_timer_win.h"
#include "win/timer_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr UINT_PTR kMonitorTimerId = 1;
// The timer's first tick comes ten seconds after the start: a pass before then is the pick-up's.
constexpr auto kBeforeFirstTick = 8s;
constexpr auto kDeadline = 30s;

class CountingView final : public StatusView {
 public:
  void ShowStatusText(const std::string& text) override {
    if (text != "Monitorando") return;
    ++passes;
    if (onPassStart) std::exchange(onPassStart, nullptr)();
  }
  void RepaintNow() override {}
  int passes = 0;
  std::function<void()> onPassStart;  // once, inside the next pass
};

// Runs each pass over `request` on a worker thread, as the program does: the timer off meanwhile,
// on again once the job is over, and the pass's end reported to the coordinator on the window's
// thread.
class CycleRunner final : public PassRunner {
 public:
  CycleRunner(MonitorCycle& cycle, UiThread& ui, MonitorTimer& timer, PassRequest request)
      : cycle_(cycle), ui_(ui), timer_(timer), request_(std::move(request)) {}
  ~CycleRunner() override { worker_.Stop(); }
  void RunPass() override {
    timer_.SetEnabled(false);
    worker_.Post([this](std::stop_token) {
      try {
        cycle_.TimerMonitorArgoxTimer(request_,
                                      [this] { ui_.Post([this] { timer_.SetEnabled(true); }); });
      } catch (...) {
        // The test sees a failed pass by its label.
      }
      ui_.Post([this] {
        if (coordinator) coordinator->OnPassEnded();
      });
    });
  }
  PickupCoordinator* coordinator = nullptr;

 private:
  MonitorCycle& cycle_;
  UiThread& ui_;
  MonitorTimer& timer_;
  const PassRequest request_;
  WorkerThread worker_;
};

// What the main window will hold: the monitor cycle behind the coordinator, fed by its timer,
// the watcher and the one-shot timer.
class PickupHost {
 public:
  explicit PickupHost(const fs::path& folder)
      : runner{cycle, ui, timer, {TextFromPath(folder), testing::Borrowed(dispatcher), {}}} {
    runner.coordinator = &coordinator;
    watcher.Watch(folder);
    timer.SetEnabled(true);
  }

  bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() >= end) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      ui.ProcessMessages();
    }
    return true;
  }

  EventLoop ui;
  CountingView view;
  CommandDispatcher dispatcher;
  LoopPassSide passSide{ui, {}};
  StatusIndicator status{view, passSide};
  LabelJob job{status};
  MessageWindow owner{[this](UINT message, WPARAM id, LPARAM) {
    if (message == WM_TIMER && id == kMonitorTimerId) coordinator.OnTimerTick();
  }};
  WindowTimer timer{owner.Get(), kMonitorTimerId, kMonitorInterval};
  MonitorCycle cycle{status, job};
  CycleRunner runner;
  WindowOneShotTimer pickupTimer{[this] { coordinator.OnPickupDue(); }};
  PickupCoordinator coordinator{runner, pickupTimer};
  FolderWatcher watcher{[this] { coordinator.OnLabelChanged(); }};
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

class PickupCycleTest : public ::testing::Test {
 protected:
  fs::path Label() const { return temp_.path() / std::string(kLabelFileName); }
  fs::path Filed() const { return temp_.path() / "Impressos" / std::string(kLabelFileName); }
  bool Printed(const std::string& bytes) const {
    return port_.Captured() == bytes && FileExists(Filed());
  }

  testing::CapturedPort port_;
  testing::TempFolder temp_;
};

TEST_F(PickupCycleTest, ADroppedLabelIsPrintedLongBeforeTheTimersTick) {
  PickupHost host(temp_.path());
  ASSERT_TRUE(host.RunUntil([&] { return host.watcher.Armed(); }, kDeadline));

  const auto dropped = Clock::now();
  testing::WriteFile(Label(), "^XA pick-up ^XZ");
  ASSERT_TRUE(host.RunUntil([&] { return Printed("^XA pick-up ^XZ"); }, kDeadline));
  const double seconds = Seconds(Clock::now() - dropped);
  std::printf("drop -> printed and filed: %.2f s (status pauses alone: 2.0 s)\n", seconds);
  EXPECT_LT(seconds, std::chrono::duration<double>(kBeforeFirstTick).count());
  // The pass's own move of the label asks for nothing more.
  host.RunUntil([] { return false; }, 1500ms);
  EXPECT_EQ(host.view.passes, 1);
}

TEST_F(PickupCycleTest, AWriterHoldingTheLabelDefersItAndItsCloseBringsThePass) {
  PickupHost host(temp_.path());
  ASSERT_TRUE(host.RunUntil([&] { return host.watcher.Armed(); }, kDeadline));

  FileHandle writer(CreateFileW(Label().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(writer.get(), "^XA held ^XZ", 12, &written, nullptr));
  host.RunUntil([] { return false; }, 2s);
  // A pass now would defer it; none prints it half-written.
  EXPECT_TRUE(port_.Captured().empty());
  host.coordinator.OnTimerTick();  // the timer's pass meets the open label
  ASSERT_TRUE(host.RunUntil([&] { return !host.coordinator.PassRunning(); }, kDeadline));
  EXPECT_TRUE(port_.Captured().empty());
  EXPECT_TRUE(FileExists(Label()));

  const auto closed = Clock::now();
  writer.reset();
  ASSERT_TRUE(host.RunUntil([&] { return Printed("^XA held ^XZ"); }, kDeadline));
  const double seconds = Seconds(Clock::now() - closed);
  std::printf("writer's close -> printed and filed: %.2f s\n", seconds);
  // The timer restarted with the deferring pass: its next tick is ten seconds later.
  EXPECT_LT(seconds, std::chrono::duration<double>(kBeforeFirstTick).count());
}

TEST_F(PickupCycleTest, ABurstOfChangesRunsAtMostTwoPasses) {
  PickupHost host(temp_.path());
  ASSERT_TRUE(host.RunUntil([&] { return host.watcher.Armed(); }, kDeadline));

  // The other program rewrites its label many times in a row, also while the pass runs.
  const auto burst = [&] {
    for (int i = 0; i < 10; ++i) testing::WriteFile(Label(), "^XA burst ^XZ");
  };
  host.view.onPassStart = burst;
  burst();
  ASSERT_TRUE(host.RunUntil([&] { return Printed("^XA burst ^XZ"); }, kDeadline));
  host.RunUntil([] { return false; }, kBeforeFirstTick - 2s);
  EXPECT_GE(host.view.passes, 1);
  EXPECT_LE(host.view.passes, 2);
}

}  // namespace
}  // namespace kalvero
