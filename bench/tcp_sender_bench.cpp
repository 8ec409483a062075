// How fast the network printer's sender hands a large label to a listener on 127.0.0.1, and how
// long the window waits for its turn meanwhile (the longest gap between two event passes).
// Usage: tcp_sender_bench [label MB]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "monitor/tcp_sender.h"
#include "tests/monitor/loopback_listener.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDefaultMegabytes = 100;

// Counts the event passes and remembers the longest time between two of them.
class TimingUi final : public kalvero::UiThread {
 public:
  void ProcessMessages() override {
    const Clock::time_point now = Clock::now();
    longestGap = std::max(longestGap, now - last);
    last = now;
    ++passes;
  }
  bool Terminated() const override { return false; }
  void Sleep(std::chrono::milliseconds) override {}
  void Post(std::function<void()> task) override { task(); }

  Clock::time_point last = Clock::now();
  Clock::duration longestGap{};
  long passes = 0;
};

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
  TimingUi ui;
  const Clock::time_point start = Clock::now();
  ui.last = start;
  const kalvero::DispatchResult result =
      kalvero::SendFileOverTcp(ui, label, kalvero::NetworkPrinter{"127.0.0.1", printer.port()});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::size_t received = printer.Received().size();
  std::filesystem::remove(label);
  std::printf(
      "%d MB to 127.0.0.1 in %.3f s (%.1f MB/s), %s, %zu bytes received\n", megabytes, seconds,
      megabytes / seconds,
      result.outcome == kalvero::DispatchOutcome::Printed ? "printed" : result.reason.c_str(),
      received);
  std::printf("window: %ld event passes, longest wait between two %.1f ms\n", ui.passes,
              std::chrono::duration<double, std::milli>(ui.longestGap).count());
  return 0;
}
