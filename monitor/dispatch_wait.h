// Slow printer I/O runs on a worker thread while the user-interface thread keeps running window
// events, both bounded by the same deadlines on every platform.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "monitor/platform.h"

namespace kalvero {

// A copy that has not ended after this long is given up: a printer that never answers must not
// hold the monitor (and the end of the program) forever. Generous, so a slow printer taking a
// large label is not cut short.
inline constexpr std::chrono::milliseconds kCopyTimeout{std::chrono::minutes(5)};

// When the program is asked to end during a copy, the copy may still take this long: a label on
// its way is printed, but a stuck port does not hold the end of the program.
inline constexpr std::chrono::milliseconds kEndGrace{std::chrono::seconds(10)};

// The longest the window goes without its events running while a copy is waited for: short
// enough that a click or a repaint is handled without a visible delay.
inline constexpr std::chrono::milliseconds kEventSlice{20};

struct DispatchDeadlines {
  std::chrono::milliseconds copyTimeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  std::chrono::milliseconds eventSlice = kEventSlice;
};

// Why the wait for the work ended.
enum class WorkEnd {
  Finished,      // the work returned by itself: its result stands, however late it was noticed
  TimedOut,      // the copy timeout passed first: the work was asked to stop
  EndGraceOver,  // the end grace after the request to end passed first: asked to stop
};

struct WorkOutcome {
  WorkEnd end = WorkEnd::Finished;
  // What the work returned; after a stop request, whatever it knew when it gave up.
  DispatchResult result;
};

// The work receives a stop token and must return soon after a stop is requested.
using DispatchWork = std::function<DispatchResult(std::stop_token)>;

// Runs `work` on a worker thread; the calling (user-interface) thread waits for it, running the
// window events at least every `eventSlice`. Once the copy timeout passes, or the end grace after
// ui.Terminated() is first seen, the work is asked to stop and its return still awaited with the
// events running, so the window never freezes. An exception thrown by the work becomes a Failed
// result: it never crosses the thread.
WorkOutcome RunWhileEventsRun(UiThread& ui, const DispatchDeadlines& deadlines, DispatchWork work);

// A duration as the user reads it in a reason: whole seconds ("300 s"), or milliseconds when it
// is shorter than a second ("250 ms").
std::string DurationText(std::chrono::milliseconds duration);

}  // namespace kalvero
