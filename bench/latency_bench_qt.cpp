// Figures for the Linux program's event loop while labels are printed one after another, printed,
// not asserted, through the real Qt shell (window, monitor timer, folder watcher, program layer,
// record) on Qt's offscreen platform, with its real dispatcher writing to a FIFO:
//   1. the event loop's lateness: a timer due every 50 ms notes how late each firing came
//      (median and worst);
//   2. from a label dropped into the folder to its last byte at the printer (median and worst),
//      a new label dropped as soon as the last was taken.
// Usage: latency_bench_qt [seconds = 20]
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "monitor/label_job.h"
#include "qt/event_loop_qt.h"
#include "qt/program_qt.h"
#include "settings/settings.h"
#include "support/fd_posix.h"

namespace {

using namespace kalvero;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProbeInterval{50};
constexpr std::size_t kLabelBytes = 800;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The printer: a FIFO whose reader notes when each writer has closed (the label's last byte).
class FifoPrinter {
 public:
  explicit FifoPrinter(fs::path fifo) : fifo_(std::move(fifo)) {
    if (mkfifo(fifo_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    thread_ = std::thread([this] { Read(); });
  }
  ~FifoPrinter() {
    stop_ = true;
    thread_.join();
  }
  std::vector<Clock::time_point> Arrivals() {
    const std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  void Read() {
    char buffer[4096];
    while (!stop_) {
      // Opened anew after each writer: until one has come and gone, Linux reports no hang-up.
      FileDescriptor fd(open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      if (!fd) return;
      bool bytes = false;
      while (!stop_) {
        pollfd entry{fd.get(), POLLIN, 0};
        if (poll(&entry, 1, 100) <= 0) continue;
        const ssize_t got = read(fd.get(), buffer, sizeof(buffer));
        if (got > 0) {
          bytes = true;
        } else if (got == 0 && bytes) {
          const std::lock_guard lock(mutex_);
          arrivals_.push_back(Clock::now());
          break;
        } else if (got == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    }
  }

  fs::path fifo_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Clock::time_point> arrivals_;
  std::thread thread_;
};

void Report(const char* what, std::vector<double> values) {
  if (values.empty()) {
    std::printf("%s: no figures\n", what);
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%s: median %.1f ms, worst %.1f ms (%zu)\n", what, values[values.size() / 2],
              values.back(), values.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  const fs::path work = fs::temp_directory_path() / ("kalvero-latency-" + std::to_string(getpid()));
  fs::create_directories(work / "Etiquetas");
  const fs::path ini = work / "kalveroMonitorArgox.ini";
  GravarPastaMonitorada((work / "Etiquetas").string() + "/", ini);
  GravarPorta((work / "lp0").string(), ini);
  std::optional<FifoPrinter> printer;
  printer.emplace(work / "lp0");

  QtProgramLoop loop;
  QtProgramOptions options;
  options.settingsFile = ini;
  options.executable = ini;
  options.jaEstaEmExecucao = [] { return false; };
  options.trayAvailable = [] { return true; };
  options.trayMessage = [](QSystemTrayIcon&, const std::string&, const std::string&) {};
  options.dialogs.warning = [](QWidget*, const std::string& text) {
    std::printf("  warning: %s\n", text.c_str());
  };
  options.dialogs.error = [](QWidget*, const std::string& text) {
    std::printf("  error: %s\n", text.c_str());
  };
  std::optional<QtProgram> program;
  program.emplace(loop, options);
  program->Programa().Start();

  // The probe: due every 50 ms; each firing's lateness against its due time.
  std::vector<double> lateness;
  QElapsedTimer clock;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(kProbeInterval);
  qint64 due = 0;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    lateness.push_back(static_cast<double>(std::max<qint64>(0, now - due)));
    due = now + kProbeInterval.count();
  });

  // The other program: a new label as soon as the last was taken.
  const fs::path label = work / "Etiquetas" / std::string(kLabelFileName);
  const fs::path fresh = work / "Etiquetas" / ".novo";
  std::atomic<bool> stop{false};
  std::mutex droppedMutex;
  std::vector<Clock::time_point> dropped;
  std::thread feeder([&] {
    // The program has started and its watch is armed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    while (!stop) {
      std::error_code error;
      if (!fs::exists(label, error)) {
        std::ofstream(fresh, std::ios::binary | std::ios::trunc) << std::string(kLabelBytes, 'x');
        const Clock::time_point at = Clock::now();
        fs::rename(fresh, label, error);
        if (!error) {
          const std::lock_guard lock(droppedMutex);
          dropped.push_back(at);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  clock.start();
  due = kProbeInterval.count();
  probe.start();
  QTimer::singleShot(std::chrono::seconds(seconds), [&] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  probe.stop();
  stop = true;
  feeder.join();
  program.reset();
  const std::vector<Clock::time_point> arrivals = printer->Arrivals();
  printer.reset();

  std::printf("%zu labels dropped, %zu printed in %d s\n", dropped.size(), arrivals.size(),
              seconds);
  Report("event loop lateness while printing (timer every 50 ms)", lateness);
  std::vector<double> dropToLastByte;
  for (std::size_t i = 0; i < std::min(dropped.size(), arrivals.size()); ++i) {
    dropToLastByte.push_back(Milliseconds(arrivals[i] - dropped[i]));
  }
  Report("drop -> last byte at the printer", dropToLastByte);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
