// Figures for instant pick-up under Windows (or Wine), printed, not asserted:
//   1. from a label dropped into the folder to its last byte at the port, median and worst of
//      several drops, with the pick-up and with the ten-second timer alone; the status pauses
//      ("Monitorando", "Imprimindo") set a floor of 2.0 s;
//   2. the process's CPU time over an idle stretch, with the folder watched and without.
// Usage: pickup_bench.exe [drops = 10] [idle seconds = 30]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "monitor/dispatch_win.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "pickup/folder_watcher_win.h"
#include "pickup/one_shot_timer_win.h"
#include "shell/event_loop_win.h"
#include "shell/timer_win.h"

namespace {

using namespace kalvero;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kBenchFolder = L"C:\\kalvero-bench\\pickup";
constexpr UINT_PTR kMonitorTimerId = 1;
constexpr std::size_t kLabelBytes = 4096;
// Drops come at random moments of the timer's ten seconds.
constexpr int kMaxGapMilliseconds = 4000;
constexpr auto kDropDeadline = std::chrono::seconds(30);

class NullView final : public StatusView {
 public:
  void ShowStatusText(const std::string&) override {}
  void RepaintNow() override {}
};

// Notes when the copy to the port has ended: the last byte is at the port then.
class TimedDispatcher final : public Dispatcher {
 public:
  explicit TimedDispatcher(Dispatcher& inner) : inner_(inner) {}
  bool IsBeingWritten(const fs::path& file) override { return inner_.IsBeingWritten(file); }
  DispatchResult Dispatch(const fs::path& file) override {
    DispatchResult result = inner_.Dispatch(file);
    copied = Clock::now();
    return result;
  }
  std::optional<Clock::time_point> copied;

 private:
  Dispatcher& inner_;
};

class CycleRunner final : public PassRunner {
 public:
  explicit CycleRunner(MonitorCycle& cycle) : cycle_(cycle) {}
  void RunPass() override { cycle_.TimerMonitorArgoxTimer(); }

 private:
  MonitorCycle& cycle_;
};

// The monitor cycle behind the coordinator, fed by its timer, the one-shot timer and, with the
// pick-up, the folder watcher.
struct Host {
  explicit Host(bool pickup) {
    fs::create_directories(kBenchFolder);
    if (pickup) watcher.emplace([this] { coordinator.OnLabelChanged(); });
    if (watcher) watcher->Watch(kBenchFolder);
    timer.SetEnabled(true);
  }
  void RunFor(
      Clock::duration duration, const std::function<bool()>& done = [] { return false; }) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end && !done()) {
      // Messages wake the loop at once; the timeout only bounds a check of `done`.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      ui.ProcessMessages();
    }
  }

  EventLoop ui;
  NullView view;
  StatusIndicator status{view, ui};
  CommandDispatcher real{ui};
  TimedDispatcher dispatcher{real};
  LabelJob job{[] { return TextFromPath(kBenchFolder); }, status, dispatcher};
  MessageWindow owner{[this](UINT message, WPARAM id, LPARAM) {
    if (message == WM_TIMER && id == kMonitorTimerId) coordinator.OnTimerTick();
  }};
  WindowTimer timer{owner.Get(), kMonitorTimerId, kMonitorInterval};
  MonitorCycle cycle{timer, status, job};
  CycleRunner runner{cycle};
  WindowOneShotTimer pickupTimer{[this] { coordinator.OnPickupDue(); }};
  PickupCoordinator coordinator{runner, pickupTimer};
  std::optional<FolderWatcher> watcher;
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void DropToPort(bool pickup, int drops) {
  Host host(pickup);
  std::mt19937 random(42);
  std::vector<double> times;
  host.RunFor(std::chrono::milliseconds(500));  // the watch is armed
  for (int i = 0; i < drops; ++i) {
    host.RunFor(std::chrono::milliseconds(random() % kMaxGapMilliseconds));
    host.dispatcher.copied.reset();
    const auto dropped = Clock::now();
    {
      std::ofstream out(kBenchFolder / std::string(kLabelFileName), std::ios::binary);
      out << std::string(kLabelBytes, 'x');
    }
    host.RunFor(kDropDeadline, [&] { return host.dispatcher.copied.has_value(); });
    if (!host.dispatcher.copied) {
      std::printf("  drop %d: not printed within %.0f s\n", i + 1, Seconds(kDropDeadline));
      continue;
    }
    times.push_back(Seconds(*host.dispatcher.copied - dropped));
  }
  std::sort(times.begin(), times.end());
  if (times.empty()) return;
  std::printf(
      "drop -> last byte at port, %-18s median %.3f s, worst %.3f s (%zu drops, floor "
      "2.000 s)\n",
      pickup ? "with pick-up:" : "timer alone:", times[times.size() / 2], times.back(),
      times.size());
}

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto value = [](FILETIME t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
  };
  return value(kernel) + value(user);
}

void IdleCpu(bool pickup, int seconds) {
  Host host(pickup);
  const double before = CpuSeconds();
  host.RunFor(std::chrono::seconds(seconds));
  const double cpu = CpuSeconds() - before;
  std::printf("idle, %-22s %.3f s CPU over %d s (%.4f %%)\n",
              pickup ? "folder watched:" : "timer alone:", cpu, seconds, 100.0 * cpu / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int drops = argc > 1 ? std::atoi(argv[1]) : 10;
  const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 30;
  fs::remove_all(kBenchFolder);
  DropToPort(true, drops);
  DropToPort(false, drops);
  if (idleSeconds > 0) {
    IdleCpu(true, idleSeconds);
    IdleCpu(false, idleSeconds);
  }
  fs::remove_all(kBenchFolder);
  return 0;
}
