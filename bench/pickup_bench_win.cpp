// Figures for instant pick-up under Windows (or Wine), printed, not asserted, through the real
// program: the Win32 shell's composition (window, monitor timer, folder watcher, program layer,
// record) with its real dispatcher to LPT1.
//   1. from a label dropped into the folder to its last byte at the port, median and worst of
//      several drops, with the pick-up and with the ten-second timer alone; the status pauses
//      ("Monitorando", "Imprimindo") set a floor of 2.0 s;
//   2. the process's CPU time over an idle stretch, with the folder watched and without;
//   3. how fast the main window answers while labels are printed one after another: a probe
//      thread sends it a message every 50 ms and times the answer (median and worst).
// Usage: pickup_bench.exe [drops = 10] [idle seconds = 30] [probe seconds = 20]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "monitor/label_job.h"
#include "settings/settings.h"
#include "support/path_text.h"
#include "win/event_loop_win.h"
#include "win/program_win.h"

namespace {

using namespace kalvero;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kBenchFolder = L"C:\\kalvero-bench\\pickup";
const fs::path kProgramFolder = L"C:\\kalvero-bench\\pickup-program";
// Where "LPT1:" writes in the test prefix (scripts/wine-prefix.sh). On Windows, any file the port
// is mapped to.
const fs::path kPortFile = L"C:\\kalvero-port\\current\\printer.out";
constexpr std::size_t kLabelBytes = 4096;
// Drops come at random moments of the timer's ten seconds.
constexpr int kMaxGapMilliseconds = 4000;
constexpr auto kDropDeadline = std::chrono::seconds(30);
// How often the port file's size is looked at while a drop waits.
constexpr auto kPortPoll = std::chrono::milliseconds(2);

std::uintmax_t PortBytes() {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(kPortFile, error);
  return error ? 0 : size;
}

// Notes when the port file holds a whole label, from a thread of its own: the pass ends only with
// its closing status pause, a second after the last byte.
class PortWatch {
 public:
  PortWatch()
      : thread_([this] {
          while (!stop_) {
            if (!arrived_ && PortBytes() >= kLabelBytes) {
              at_ = Clock::now();
              arrived_ = true;
            }
            std::this_thread::sleep_for(kPortPoll);
          }
        }) {}
  ~PortWatch() {
    stop_ = true;
    thread_.join();
  }
  bool Arrived() const { return arrived_; }
  Clock::time_point At() const { return at_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> arrived_{false};
  Clock::time_point at_;
  std::thread thread_;
};

// The real program, built as the entry builds it, minus the notification area and the dialogs.
struct Host {
  explicit Host(bool pickup) {
    fs::create_directories(kBenchFolder);
    fs::create_directories(kProgramFolder);
    const fs::path ini = kProgramFolder / "kalveroMonitorArgox.ini";
    GravarPastaMonitorada(TextFromPath(kBenchFolder) + "\\", ini);
    std::ofstream(kProgramFolder / "kalveroMonitorArgox.exe") << "bench";
    Win32ProgramOptions options;
    options.settingsFile = ini;
    options.executable = kProgramFolder / "kalveroMonitorArgox.exe";
    options.instantPickup = pickup;
    options.jaEstaEmExecucao = [] { return false; };
    options.trayNotify = [](DWORD, const NOTIFYICONDATAW&) { return true; };
    options.errorBox = [](const std::string& text) { std::printf("  error: %s\n", text.c_str()); };
    options.warning = [](const std::string&, const std::string& text) {
      std::printf("  warning: %s\n", text.c_str());
    };
    program.emplace(loop, std::move(options));
    program->Programa().Start();
  }
  ~Host() {
    program.reset();
    std::error_code ignored;
    fs::remove_all(kProgramFolder, ignored);
  }
  void RunFor(
      Clock::duration duration, const std::function<bool()>& done = [] { return false; }) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end && !done()) {
      // Messages wake the loop at once; the timeout only bounds a check of `done`.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      loop.ProcessMessages();
    }
  }

  EventLoop loop;
  std::optional<Win32Program> program;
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
    // Each copy to the port opens it anew: emptied here, it holds this drop's bytes once they are
    // all there.
    std::ofstream(kPortFile, std::ios::binary | std::ios::trunc).flush();
    const fs::path printed = kBenchFolder / "Impressos" / std::string(kLabelFileName);
    fs::remove(printed);
    const PortWatch port;
    const auto dropped = Clock::now();
    {
      std::ofstream out(kBenchFolder / std::string(kLabelFileName), std::ios::binary);
      out << std::string(kLabelBytes, 'x');
    }
    // The pass is over once the label is filed; the port was watched meanwhile.
    host.RunFor(kDropDeadline, [&] { return port.Arrived() && fs::exists(printed); });
    if (!port.Arrived()) {
      std::printf("  drop %d: not printed within %.0f s\n", i + 1, Seconds(kDropDeadline));
      continue;
    }
    times.push_back(Seconds(port.At() - dropped));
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

// Labels printed one after another (a new one as soon as the last was taken) while a thread of
// the probe sends the main window WM_NULL every 50 ms and notes how long each answer took.
void Responsiveness(int seconds) {
  constexpr auto kProbeInterval = std::chrono::milliseconds(50);
  constexpr UINT kAnswerLimitMs = 30000;
  Host host(true);
  host.RunFor(std::chrono::milliseconds(500));  // the watch is armed
  const HWND window = host.program->Janela().Handle();
  const fs::path label = kBenchFolder / std::string(kLabelFileName);
  const fs::path fresh = kBenchFolder / "novo.tmp";
  std::atomic<bool> stop{false};
  std::atomic<int> dropped{0};
  std::vector<double> answers;
  std::thread feeder([&] {
    while (!stop) {
      std::error_code error;
      if (!fs::exists(label, error)) {
        {
          std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
          out << std::string(kLabelBytes, 'x');
        }
        // Renamed into place: the program never meets a half-written label.
        fs::rename(fresh, label, error);
        if (!error) ++dropped;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::thread probe([&] {
    auto next = Clock::now();
    while (!stop) {
      next += kProbeInterval;
      std::this_thread::sleep_until(next);
      const auto sent = Clock::now();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerLimitMs, &result);
      answers.push_back(Seconds(Clock::now() - sent) * 1000.0);
      // A late answer does not bring a burst of probes after it.
      if (Clock::now() > next) next = Clock::now();
    }
  });
  host.RunFor(std::chrono::seconds(seconds));
  stop = true;
  // The window keeps answering until the probe has ended: its last WM_NULL would otherwise wait
  // out the answer limit while this thread sits in join().
  host.RunFor(std::chrono::milliseconds(200));
  probe.join();
  feeder.join();
  // The label left in the folder, if any, is the next run's problem no more.
  host.RunFor(std::chrono::seconds(3));
  std::sort(answers.begin(), answers.end());
  if (answers.empty()) return;
  std::printf(
      "window's answer while printing, %d labels dropped in %d s: median %.1f ms, worst %.1f ms "
      "(%zu probes every 50 ms)\n",
      dropped.load(), seconds, answers[answers.size() / 2], answers.back(), answers.size());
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
  const int probeSeconds = argc > 3 ? std::atoi(argv[3]) : 20;
  fs::remove_all(kBenchFolder);
  if (probeSeconds > 0) Responsiveness(probeSeconds);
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
