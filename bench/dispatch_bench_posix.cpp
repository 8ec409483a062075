// Prints how long the Linux dispatchers take to hand a label over: a typical small label to a
// device (a FIFO read at once, as a USB printer with room in its buffer takes it), a large label
// to the same device, and a small label through a private CUPS scheduler until its job completes;
// then how soon each answers a stop while its printer takes nothing (a FIFO nobody reads, a paused
// queue): what the end of the program waits for at most, besides the end grace.
// Usage: dispatch_bench [rounds] [large label MB]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/temp_folder.h"
#include "bench/stop_answer.h"
#include "printers/cups_posix.h"
#include "printers/device_posix.h"
#include "tests/doubles/posix_doubles.h"
#include "tests/doubles/private_cupsd.h"

namespace {

using Clock = std::chrono::steady_clock;
using kalvero::DispatchOutcome;

// About the size of a thermal label's commands with a logo.
constexpr std::size_t kSmallLabelBytes = 2048;
constexpr int kDefaultRounds = 50;
constexpr int kDefaultLargeMegabytes = 100;

// How long the printer is left waiting before the stop is asked.
constexpr std::chrono::milliseconds kStopAfter{200};

std::string Label(std::size_t bytes) {
  std::string label(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) label[i] = static_cast<char>(i % 256);
  return label;
}

void Report(const char* what, std::vector<double> milliseconds) {
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("%-46s median %8.2f ms   worst %8.2f ms   (%zu runs)\n", what,
              milliseconds[milliseconds.size() / 2], milliseconds.back(), milliseconds.size());
}

// Milliseconds from the stop request to the dispatch's return.
double StopAnswer(kalvero::Dispatcher& dispatcher, const std::filesystem::path& label) {
  const kalvero::bench::StopAnswer answer = kalvero::bench::TimeStopAnswer(
      [&](std::stop_token stop) {
        return dispatcher.Dispatch(label, std::move(stop), kalvero::Deadline());
      },
      kStopAfter);
  if (answer.result.outcome == DispatchOutcome::Printed) {
    std::fprintf(stderr, "a dispatch that should wait printed\n");
    std::exit(1);
  }
  return answer.milliseconds;
}

template <typename Dispatch>
double TimeOne(Dispatch&& dispatch) {
  const auto start = Clock::now();
  if (dispatch() != DispatchOutcome::Printed) {
    std::fprintf(stderr, "a dispatch failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  const int megabytes = argc > 2 ? std::atoi(argv[2]) : kDefaultLargeMegabytes;
  const kalvero::Deadline deadline;
  kalvero::testing::TempFolder temp(u8"kalvero-bench");
  const auto label = temp.path() / "Etiqueta_OS214Plus.txt";
  const auto device = temp.path() / "lp0";

  kalvero::testing::WriteFile(label, Label(kSmallLabelBytes));
  std::vector<double> small;
  for (int round = 0; round < rounds; ++round) {
    kalvero::testing::FifoReader printer(device, kalvero::testing::FifoReader::Mode::ReadAll);
    kalvero::DeviceDispatcher dispatcher({device});
    small.push_back(TimeOne([&] { return dispatcher.Dispatch(label, {}, deadline).outcome; }));
  }
  Report("device, 2 KiB label", small);

  kalvero::testing::WriteFile(label, Label(static_cast<std::size_t>(megabytes) << 20));
  {
    kalvero::testing::FifoReader printer(device, kalvero::testing::FifoReader::Mode::ReadAll);
    kalvero::DeviceDispatcher dispatcher({device});
    const double ms = TimeOne([&] { return dispatcher.Dispatch(label, {}, deadline).outcome; });
    std::printf("device, %d MB label: %.3f s (%.0f MB/s)\n", megabytes, ms / 1000,
                megabytes / (ms / 1000));
  }
  {
    std::vector<double> answers;
    for (int round = 0; round < std::min(rounds, 10); ++round) {
      kalvero::testing::FifoReader printer(device, kalvero::testing::FifoReader::Mode::NeverRead);
      kalvero::DeviceDispatcher dispatcher({device});
      answers.push_back(StopAnswer(dispatcher, label));
    }
    Report("device taking nothing, stop answered in", answers);
  }

  const std::string missing = kalvero::testing::PrivateCupsd::Missing();
  if (!missing.empty()) {
    std::printf("CUPS: skipped, %s\n", missing.c_str());
    return 0;
  }
  kalvero::testing::TempFolder cupsFolder(u8"kalvero-bench-cupsd");
  kalvero::testing::PrivateCupsd cupsd(cupsFolder.path());
  cupsd.AddQueue("Argox");
  cupsd.AddQueue("Pausada");
  cupsd.Run({kalvero::testing::PrivateCupsd::kCupsDisable, "Pausada"});
  kalvero::testing::WriteFile(label, Label(kSmallLabelBytes));
  kalvero::CupsDispatcher dispatcher({"Argox", cupsd.Socket()});
  std::vector<double> queued;
  for (int round = 0; round < rounds; ++round) {
    queued.push_back(TimeOne([&] { return dispatcher.Dispatch(label, {}, deadline).outcome; }));
  }
  Report("CUPS raw queue, 2 KiB label, until completed", queued);
  kalvero::CupsDispatcher paused({"Pausada", cupsd.Socket()});
  std::vector<double> answers;
  for (int round = 0; round < std::min(rounds, 10); ++round) {
    answers.push_back(StopAnswer(paused, label));
  }
  Report("CUPS paused queue, stop answered (job cancelled) in", answers);
  return 0;
}
