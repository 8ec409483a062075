// How long a dispatch may take, whatever the printer: a printer that never answers must neither
// hold the monitor nor keep the program from ending.
#pragma once

#include <chrono>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

namespace kalvero {

// A copy that has not ended after this long is given up: a printer that never answers must not
// hold the monitor (and the end of the program) forever. Generous, so a slow printer taking a
// large label is not cut short.
inline constexpr std::chrono::milliseconds kCopyTimeout{std::chrono::minutes(5)};

// When the program is asked to end during a copy, the copy may still take this long: a label on
// its way is printed, but a stuck port does not hold the end of the program.
inline constexpr std::chrono::milliseconds kEndGrace{std::chrono::seconds(10)};

// What a reason says of a printer that did not answer in time.
inline constexpr std::string_view kNoAnswer = "não respondeu";

// A duration as the user reads it in a reason: whole seconds ("300 s"), or milliseconds when it
// is shorter than a second ("250 ms").
std::string DurationText(std::chrono::milliseconds duration);

// The end of one dispatch's time: `timeout` from its start, cut to `endGrace` from the moment the
// program is asked to end. The dispatch reads it on its own thread while the one that waits for
// it may cut it: every member may be called from any thread.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Deadline(std::chrono::milliseconds timeout = kCopyTimeout,
                    std::chrono::milliseconds endGrace = kEndGrace);
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // The program was asked to end: what is left is cut to the end grace from now, never
  // lengthened. Only the first call counts.
  void RequestEnd();
  bool EndRequested() const;

  Clock::time_point At() const;
  // What is left, zero once passed; rounded up, so a deadline a fraction of a millisecond away
  // has not passed.
  std::chrono::milliseconds Remaining() const;
  bool Passed() const { return Remaining() == std::chrono::milliseconds::zero(); }

  // Which deadline a label missed, as the reasons end: "em 300 s", or "em 10 s depois do pedido
  // para sair" once the end was requested.
  std::string Late() const;
  // Why the dispatch was given up, naming what did not answer ("a porta COM3"): "a porta COM3
  // não respondeu em 300 s", or "a porta COM3 não terminou em 10 s depois do pedido para sair".
  // `timedOut` is what the printer failed to do in the copy timeout.
  std::string GiveUpReason(std::string_view subject, std::string_view timedOut = kNoAnswer) const;

 private:
  const std::chrono::milliseconds timeout_;
  const std::chrono::milliseconds endGrace_;
  mutable std::mutex mutex_;  // guards what follows
  Clock::time_point end_;
  bool endRequested_ = false;
};

// Whether a dispatch must give its label up now: it was asked to stop, or its time is over.
inline bool GivenUp(const std::stop_token& stop, const Deadline& deadline) {
  return stop.stop_requested() || deadline.Passed();
}

}  // namespace kalvero
