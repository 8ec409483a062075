// Figures for the label monitor under Windows (or Wine), printed, not asserted:
//   1. from the start of a tick to the last byte at the port, against the 2.0 s that the two
//      status pauses take ("Monitorando", "Imprimindo");
//   2. the process's CPU time over an idle stretch of ticks with no label;
//   3. the time to dispatch a large label through cmd.exe.
// Usage: monitor_bench.exe [idle seconds = 60] [large label MB = 100]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "printers/parallel_win.h"
#include "win/event_loop_win.h"
#include "win/timer_win.h"

namespace {

using namespace kalvero;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the bench works; the large label stays there for a comparison with a plain copy.
const fs::path kBenchFolder = L"C:\\kalvero-bench";

class NullView final : public StatusView {
 public:
  void ShowStatusText(const std::string&) override {}
  void RepaintNow() override {}
};

// Notes when the copy to the port has ended: the last byte is at the port then.
class TimedDispatcher final : public Dispatcher {
 public:
  explicit TimedDispatcher(Dispatcher& inner) : inner_(inner) {}
  DispatchResult Dispatch(const fs::path& file, std::stop_token stop,
                          const Deadline& deadline) override {
    DispatchResult result = inner_.Dispatch(file, std::move(stop), deadline);
    copied = Clock::now();
    return result;
  }
  Clock::time_point copied;

 private:
  Dispatcher& inner_;
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void WriteLabel(const fs::path& file, std::size_t bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t n = std::min(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

void TickToPort(EventLoop& ui) {
  const fs::path folder = kBenchFolder / "tick";
  fs::create_directories(folder);
  NullView view;
  LoopPassSide passSide(ui, {});
  StatusIndicator status(view, passSide);
  CommandDispatcher real;
  const auto dispatcher = std::make_shared<TimedDispatcher>(real);
  const PassRequest request{TextFromPath(folder), dispatcher, {}};
  LabelJob job(status);
  MonitorCycle cycle(status, job);

  std::vector<double> overheads;
  for (int i = 0; i < 5; ++i) {
    WriteLabel(folder / std::string(kLabelFileName), 4096);
    const auto start = Clock::now();
    cycle.TimerMonitorArgoxTimer(request, {});
    overheads.push_back(Seconds(dispatcher->copied - start) - 2.0);
  }
  std::sort(overheads.begin(), overheads.end());
  std::printf(
      "tick start -> last byte at port: floor 2.000 s, overhead min %.3f s, median %.3f s, "
      "max %.3f s (5 ticks, 4 KB label)\n",
      overheads.front(), overheads[overheads.size() / 2], overheads.back());
}

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto value = [](FILETIME t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
  };
  return value(kernel) + value(user);
}

constexpr UINT_PTR kTimerId = 1;
// The idle run's pass, as its window procedure runs it: the timer off while it runs.
struct IdlePass {
  MonitorCycle& cycle;
  MonitorTimer& timer;
  PassRequest request;
};
IdlePass* g_pass = nullptr;

LRESULT CALLBACK IdleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId && g_pass) {
    try {
      g_pass->timer.SetEnabled(false);
      g_pass->cycle.TimerMonitorArgoxTimer(g_pass->request, [] { g_pass->timer.SetEnabled(true); });
    } catch (const std::exception& e) {
      std::printf("tick error: %s\n", e.what());
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void IdleCpu(EventLoop& ui, int seconds) {
  const fs::path folder = kBenchFolder / "idle";
  fs::create_directories(folder);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &IdleProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KalveroBenchIdle";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
  NullView view;
  WindowTimer timer(window, kTimerId, kMonitorInterval);
  LoopPassSide passSide(ui, {});
  StatusIndicator status(view, passSide);
  LabelJob job(status);
  MonitorCycle cycle(status, job);
  IdlePass pass{cycle, timer, {TextFromPath(folder), std::make_shared<CommandDispatcher>(), {}}};
  g_pass = &pass;

  const double cpuBefore = CpuSeconds();
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  timer.SetEnabled(true);
  while (Clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    ui.ProcessMessages();
  }
  const double cpu = CpuSeconds() - cpuBefore;
  g_pass = nullptr;
  timer.SetEnabled(false);
  DestroyWindow(window);
  std::printf("idle: %.3f s CPU over %d s of ticks with no label (%.4f %%)\n", cpu, seconds,
              100.0 * cpu / seconds);
}

void LargeLabel(int megabytes) {
  const fs::path label = kBenchFolder / "large.prn";
  WriteLabel(label, static_cast<std::size_t>(megabytes) << 20);
  CommandDispatcher dispatcher;
  const auto start = Clock::now();
  const DispatchOutcome outcome = dispatcher.Dispatch(label, {}, Deadline()).outcome;
  const double seconds = Seconds(Clock::now() - start);
  std::printf("large label: %d MB through cmd.exe copy /B to LPT1 in %.3f s (%s, %.1f MB/s)\n",
              megabytes, seconds, outcome == DispatchOutcome::Printed ? "printed" : "FAILED",
              megabytes / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int megabytes = argc > 2 ? std::atoi(argv[2]) : 100;
  fs::create_directories(kBenchFolder);
  EventLoop ui;
  TickToPort(ui);
  LargeLabel(megabytes);
  if (idleSeconds > 0) IdleCpu(ui, idleSeconds);
  return 0;
}
