// The monitor cycle on a real window timer, driven by the Windows event loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <optional>

#include "monitor/folder.h"
#include "monitor/monitor_cycle.h"
#include "printers/parallel_win.h"
#include "program/worker_thread.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/win_port.h"
#include "tests/temp_folder.h"
#include "win/dialogs_win.h"
#include "win/event_loop_win.h"
#include "win/timer_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr UINT_PTR kTimerId = 1;
constexpr wchar_t kHostClass[] = L"KalveroCycleTestHost";

struct Shown {
  std::string text;
  Clock::time_point at;
};

class RecordingView final : public StatusView {
 public:
  void ShowStatusText(const std::string& text) override { shown.push_back({text, Clock::now()}); }
  void RepaintNow() override {}
  std::vector<Shown> shown;
};

// A pass that fails where it ends, counted.
class FailingPass final : public PassObserver {
 public:
  void PassFinished(const PassState&) override {
    ++passes;
    throw std::runtime_error("Pasta inacess\xc3\xadvel");
  }
  std::atomic<int> passes{0};
};

// A message-only window that owns the monitor timer and, on each WM_TIMER, switches it off and has
// a worker thread run a tick over `folder`, as the program does: the timer on again when the job
// is over, the tick's errors back on the window's thread.
class CycleHost {
 public:
  CycleHost(milliseconds interval, milliseconds pause, std::string folder)
      : folder_(std::move(folder)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CycleHost::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, kHostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    timer.emplace(window_, kTimerId, interval);
    status.emplace(view, passSide, pause);
    job.emplace(*status);
    cycle.emplace(*status, *job);
  }
  ~CycleHost() {
    worker.Stop();
    cycle.reset();
    timer.reset();
    DestroyWindow(window_);
  }

  // Runs the event loop until `done` holds or the time is up.
  bool RunUntil(const std::function<bool()>& done, milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() >= end) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      ui.ProcessMessages();
    }
    return true;
  }

  EventLoop ui;
  LoopPassSide passSide{ui, {}};
  RecordingView view;
  CommandDispatcher dispatcher;
  std::optional<WindowTimer> timer;
  std::optional<StatusIndicator> status;
  std::optional<LabelJob> job;
  std::optional<MonitorCycle> cycle;
  // Where the errors of a tick go, as the window's error box would show them.
  ErrorBoxSink errorBox;
  WorkerThread worker;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<CycleHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && wParam == kTimerId && host) {
      host->OnWindow([host] { host->timer->SetEnabled(false); });
      host->worker.Post([host, request = PassRequest{host->folder_,
                                                     testing::Borrowed(host->dispatcher),
                                                     {}}](std::stop_token) {
        std::exception_ptr error;
        try {
          host->cycle->TimerMonitorArgoxTimer(request, [host] {
            host->ui.Post([host] { host->OnWindow([host] { host->timer->SetEnabled(true); }); });
          });
        } catch (...) {
          error = std::current_exception();
        }
        if (error) {
          host->ui.Post([host, error] {
            Guarded(host->errorBox, [error] { std::rethrow_exception(error); });
          });
        }
      });
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  // On the window's thread: its errors into the error box.
  void OnWindow(const std::function<void()>& action) { Guarded(errorBox, action); }

  std::string folder_;
  HWND window_ = nullptr;
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The one test on the real timings: ten seconds to the first tick, one second per status, ten
// seconds from the restart to the next tick.
TEST(MonitorCycleWin, RealRhythmPrintsTheLabelAndComesBackTenSecondsAfterTheRestart) {
  testing::CapturedPort port;
  testing::TempFolder temp;
  testing::WriteFile(temp.path() / "Etiqueta_OS214Plus.txt", "^XA rhythm ^XZ");
  const std::string folder = TextFromPath(temp.path());
  CycleHost host(kMonitorInterval, kStatusPause, folder);

  const auto start = Clock::now();
  host.timer->SetEnabled(true);
  ASSERT_TRUE(host.RunUntil([&] { return host.view.shown.size() >= 4; }, milliseconds(40000)));
  const auto& shown = host.view.shown;
  ASSERT_EQ(shown[0].text, "Monitorando");
  ASSERT_EQ(shown[1].text, "Imprimindo");
  ASSERT_EQ(shown[2].text, "Dormindo");
  ASSERT_EQ(shown[3].text, "Monitorando");

  const double firstTick = Seconds(shown[0].at - start);
  const double monitoring = Seconds(shown[1].at - shown[0].at);
  const double printing = Seconds(shown[2].at - shown[1].at);
  // "Dormindo" is shown right after the timer was switched on again.
  const double restartToTick = Seconds(shown[3].at - shown[2].at);
  std::printf("first tick %.2f s, Monitorando %.2f s, Imprimindo+copy %.2f s, next tick %.2f s\n",
              firstTick, monitoring, printing, restartToTick);
  EXPECT_GE(firstTick, 9.9);
  EXPECT_GE(monitoring, 0.99);
  EXPECT_GE(printing, 0.99);
  EXPECT_GE(restartToTick, 9.9);
  EXPECT_LT(restartToTick, 10.0 + 5.0);  // not a whole extra interval

  EXPECT_EQ(port.Captured(), "^XA rhythm ^XZ");
  EXPECT_EQ(testing::ReadFile(temp.path() / "Impressos" / "Etiqueta_OS214Plus.txt"),
            "^XA rhythm ^XZ");
}

TEST(MonitorCycleWin, AFailedPassIsReportedAfterDormindoAndTheTicksGoOn) {
  std::vector<std::string> boxes;
  FailingPass failing;
  const std::atomic<int>& passes = failing.passes;
  CycleHost host(milliseconds(100), milliseconds(10), std::string());
  host.job->SetPassObserver(&failing);
  host.errorBox = [&](const std::string& text) { boxes.push_back(text); };

  host.timer->SetEnabled(true);
  const bool twoBoxes = host.RunUntil([&] { return boxes.size() >= 2; }, milliseconds(10000));

  ASSERT_TRUE(twoBoxes);
  EXPECT_EQ(boxes[0], "Pasta inacess\xc3\xadvel.");
  EXPECT_GE(passes, 2);
  EXPECT_EQ(host.view.shown[1].text, "Dormindo");
}

TEST(MonitorCycleWin, NoTimerForADestroyedWindowIsReportedAsNotEnoughTimers) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  DestroyWindow(window);
  WindowTimer timer(window, kTimerId, milliseconds(100));
  try {
    timer.SetEnabled(true);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Not enough timers available");
  }
  EXPECT_TRUE(timer.Enabled());
  EXPECT_NO_THROW(timer.SetEnabled(true));  // counts as on: nothing switches it on again
}

}  // namespace
}  // namespace kalvero
