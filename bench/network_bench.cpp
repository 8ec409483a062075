// How fast the network printer's dispatcher hands a large label to a listener on 127.0.0.1, and how
// soon it answers a stop while the listener takes the connection and never reads.
// Usage: network_bench [label MB]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/stop_answer.h"
#include "printers/network.h"
#include "tests/doubles/loopback_listener.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDefaultMegabytes = 100;

// How long the printer is left waiting before the stop is asked.
constexpr std::chrono::milliseconds kStopAfter{200};

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : kDefaultMegabytes;
  const std::filesystem::path label =
      std::filesystem::temp_directory_path() / "kalvero-tcp-bench.prn";
  {
    std::ofstream out(label, std::ios::binary | std::ios::trunc);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131);
    for (int i = 0; i < megabytes; ++i)
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  kalvero::testing::LoopbackListener printer(kalvero::testing::LoopbackListener::kIpv4,
                                             kalvero::testing::LoopbackListener::Mode::ReadAll);
  if (!printer.ok()) {
    std::printf("no listener on 127.0.0.1\n");
    return 1;
  }
  const Clock::time_point start = Clock::now();
  const kalvero::DispatchResult result = kalvero::SendFileOverTcp(
      label, kalvero::NetworkPrinter{"127.0.0.1", printer.port()}, {}, kalvero::Deadline());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::size_t received = printer.Received().size();
  std::printf(
      "%d MB to 127.0.0.1 in %.3f s (%.1f MB/s), %s, %zu bytes received\n", megabytes, seconds,
      megabytes / seconds,
      result.outcome == kalvero::DispatchOutcome::Printed ? "printed" : result.reason.c_str(),
      received);

  kalvero::testing::LoopbackListener stalled(kalvero::testing::LoopbackListener::kIpv4,
                                             kalvero::testing::LoopbackListener::Mode::NeverRead);
  const kalvero::bench::StopAnswer stopped = kalvero::bench::TimeStopAnswer(
      [&](std::stop_token stop) {
        return kalvero::SendFileOverTcp(label, kalvero::NetworkPrinter{"127.0.0.1", stalled.port()},
                                        std::move(stop), kalvero::Deadline());
      },
      kStopAfter);
  std::filesystem::remove(label);
  std::printf("listener that never reads: stop answered in %.1f ms (%s)\n", stopped.milliseconds,
              stopped.result.reason.c_str());
  return 0;
}
