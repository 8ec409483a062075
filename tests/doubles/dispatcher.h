// The one printer double of the tests: a dispatcher that answers as the test says and records what
// it was given.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "printers/dispatcher.h"
#include "support/stop_wait.h"
#include "tests/doubles/event_log.h"

namespace kalvero::testing {

// What a fake printer does with every label it is given, and what it was given. Read and written
// on the thread the dispatch runs on, while the test's thread waits for the pass.
struct FakePrinter {
  using Answer = std::function<DispatchResult(std::stop_token, const Deadline&)>;
  // Each dispatch answers with `answer` when it is set (it may hold the dispatch, throw, or ask
  // for the program's end), else with the next of `answers` while any are left, else with
  // `outcome` and `reason`.
  DispatchOutcome outcome = DispatchOutcome::Printed;
  std::string reason;
  std::deque<DispatchResult> answers;
  Answer answer;
  // Runs inside every dispatch, before it answers.
  std::function<void()> duringDispatch;
  // What every dispatch tells, while it waits, of its printer (none when empty).
  std::string printerNotice;
  // The bytes of each label, and the target of the dispatcher that took it ("" for one made
  // without a target).
  std::vector<std::string> sent;
  std::vector<std::string> sentTo;
  std::atomic<int> calls = 0;
};

// A printer that never answers, but gives up as soon as it is asked to stop, as every real one
// does; the reason names `subject` and the deadline that passed.
inline FakePrinter::Answer UntilStopped(std::string subject) {
  return [subject = std::move(subject)](std::stop_token stop, const Deadline& deadline) {
    while (!stop.stop_requested()) WaitUnlessStopped(std::chrono::hours(1), stop);
    return DispatchResult{DispatchOutcome::Failed, deadline.GiveUpReason(subject)};
  };
}

// A dispatcher over its own printer (the fields it inherits), or, made by a fake of the printers,
// one of several over a shared printer for one target, as the program makes a new dispatcher each
// time "Porta" changes. Writes "dispatch" (or "dispatch to TARGET", and "dropped TARGET" when it is
// destroyed) into the log.
class FakeDispatcher final : public Dispatcher, public FakePrinter {
 public:
  FakeDispatcher() = default;
  explicit FakeDispatcher(EventLog& log) : log_(&log) {}
  // Every dispatch does what `script` says; the printer is `name` in the reasons.
  FakeDispatcher(std::string name, Answer script) : subject(std::move(name)) {
    answer = std::move(script);
  }
  // Answers every dispatch with `fixed`, when given, instead of the printer's answer: a "Porta"
  // that names no printer is refused.
  FakeDispatcher(FakePrinter& printer, EventLog& log, std::string target,
                 std::optional<DispatchResult> fixed = std::nullopt)
      : printer_(&printer), log_(&log), target_(std::move(target)), fixed_(std::move(fixed)) {}
  ~FakeDispatcher() override {
    if (log_ && target_) log_->push_back("dropped " + *target_);
  }
  FakeDispatcher(const FakeDispatcher&) = delete;
  FakeDispatcher& operator=(const FakeDispatcher&) = delete;

  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override {
    FakePrinter& printer = *printer_;
    ++printer.calls;
    if (log_) log_->push_back(target_ ? "dispatch to " + *target_ : "dispatch");
    printer.sent.push_back(ReadFile(file));
    printer.sentTo.push_back(target_.value_or(""));
    if (printer.duringDispatch) printer.duringDispatch();
    if (!printer.printerNotice.empty() && notice_) notice_(printer.printerNotice);
    if (fixed_) return *fixed_;
    if (printer.answer) return printer.answer(std::move(stop), deadline);
    if (!printer.answers.empty()) {
      DispatchResult next = std::move(printer.answers.front());
      printer.answers.pop_front();
      return next;
    }
    return {printer.outcome, printer.reason};
  }
  void SetPrinterNoticeSink(PrinterNoticeSink sink) override { notice_ = std::move(sink); }
  std::string Subject() const override { return subject; }

  std::string subject = "a impressora";

 private:
  FakePrinter* printer_ = this;
  EventLog* log_ = nullptr;
  std::optional<std::string> target_;
  std::optional<DispatchResult> fixed_;
  PrinterNoticeSink notice_;
};

// A dispatcher the test owns, handed to a pass without giving it away: the test outlives the pass.
inline std::shared_ptr<Dispatcher> Borrowed(Dispatcher& dispatcher) {
  return std::shared_ptr<Dispatcher>(std::shared_ptr<Dispatcher>(), &dispatcher);
}

}  // namespace kalvero::testing
