#include "qt/event_loop_qt.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <utility>

#include "qt/dialogs_qt.h"

namespace kalvero {

namespace {
// The code the program ends with after a request to end: a normal end.
constexpr int kCodigoFimNormal = 0;

// The pipe's end the signal handler writes to; -1 while no QtEndSignals exists. A lock-free
// atomic is what a handler may read.
std::atomic<int> endSignalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// What a byte in the pipe says; its value does not matter.
constexpr char kEndRequestByte = 1;
// The bytes read from the pipe at a time: every signal received since the last look.
constexpr std::size_t kDrainSize = 64;

extern "C" void WriteEndRequest(int) {
  // Only async-signal-safe calls here; errno is the interrupted code's.
  const int savedErrno = errno;
  const int pipe = endSignalPipe.load();
  if (pipe >= 0) {
    // A full pipe already holds a request: this one may go.
    [[maybe_unused]] const ssize_t written = ::write(pipe, &kEndRequestByte, 1);
  }
  errno = savedErrno;
}

}  // namespace

void QtProgramLoop::ProcessMessages() {
  // Posted events included: a click queued before a status change is handled before its pause.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtProgramLoop::Post(std::function<void()> task) {
  QCoreApplication* const application = QCoreApplication::instance();
  if (!application) return;
  QMetaObject::invokeMethod(
      application,
      [task = std::move(task)] {
        // Nothing may leave a Qt slot by an exception; a task that can fail reports it itself.
        try {
          task();
        } catch (...) {
        }
      },
      Qt::QueuedConnection);
}

void QtProgramLoop::RunPosted() {
  if (QCoreApplication* const application = QCoreApplication::instance()) {
    QCoreApplication::sendPostedEvents(application, QEvent::MetaCall);
  }
}

void QtProgramLoop::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(kCodigoFimNormal);
}

int QtProgramLoop::Run() {
  if (terminated_) return kCodigoFimNormal;
  return QCoreApplication::exec();
}

QtMonitorTimer::QtMonitorTimer(std::chrono::milliseconds interval, std::function<void()> onTick) {
  timer_.setInterval(interval);
  // The pace need not be exact to the millisecond: coarse timing lets the system batch wake-ups.
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
}

void QtMonitorTimer::SetEnabled(bool enabled) {
  if (!enabled) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();
  }
}

QtEndSignals::QtEndSignals(std::function<void()> onEndRequested)
    : onEndRequested_(std::move(onEndRequested)) {
  int ends[2];
  // Non-blocking: a handler never waits on a full pipe, and the drain stops when it is empty.
  // Without a pipe (no descriptor left) the program still runs; the signals keep their default
  // action.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_.reset(ends[0]);
  writeEnd_.reset(ends[1]);
  notifier_.emplace(readEnd_.get(), QSocketNotifier::Read);
  QObject::connect(&*notifier_, &QSocketNotifier::activated, [this] { Received(); });
  previousWriteEnd_ = endSignalPipe.exchange(writeEnd_.get());
  struct sigaction action {};
  action.sa_handler = WriteEndRequest;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: the request is handled in the event loop, not where the
  // signal landed.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &action, &previous_[i]);
  }
}

QtEndSignals::~QtEndSignals() {
  if (!notifier_) return;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &previous_[i], nullptr);
  }
  endSignalPipe.store(previousWriteEnd_);
}

void QtEndSignals::Received() {
  char bytes[kDrainSize];
  while (::read(readEnd_.get(), bytes, sizeof(bytes)) > 0) {
  }
  Guarded(nullptr, onEndRequested_);
}

}  // namespace kalvero
