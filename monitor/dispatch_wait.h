// Slow work for the window (the list of printers) runs on a worker thread while the
// user-interface thread keeps running window events, bounded by the dispatch's deadlines.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "monitor/deadline.h"
#include "monitor/platform.h"

namespace kalvero {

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

}  // namespace kalvero
