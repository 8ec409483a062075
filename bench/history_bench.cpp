// Prints what the record of labels costs: one append, and the read-back at start-up from a full
// record and from a 50 MB file that is not a record. Run by hand:
//   build/native/bench/history_bench [folder]   (or the .exe of a Windows preset, under Wine)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/label_log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kalvero::LabelLog;
using kalvero::LogEntry;
using kalvero::LogOutcome;

constexpr int kRuns = 5;
constexpr std::uintmax_t kForeignFileBytes = 50u * 1024 * 1024;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

template <typename Work>
void Report(const char* what, Work work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    work();
    times.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  std::printf("%-58s median %8.2f ms  worst %8.2f ms\n", what, times[times.size() / 2],
              times.back());
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kalvero-history-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / std::string(kalvero::kLogFileName);
  LabelLog log(file);
  const LogEntry entry{kalvero::LocalNow(), LogOutcome::Failed, "LPT1:", 1234,
                       "cmd.exe terminou com código 1"};

  // Fill both generations.
  std::size_t appended = 0;
  const auto fillStart = Clock::now();
  while (!fs::exists(log.OlderFile()) || fs::file_size(file) < kalvero::kLogCapBytes / 2) {
    log.Append(entry);
    ++appended;
  }
  std::printf("%-58s %8.3f ms each (%zu appends)\n", "append one line (open, write, close)",
              Milliseconds(Clock::now() - fillStart) / static_cast<double>(appended), appended);

  std::size_t read = 0;
  Report("read back the latest 200 from a full record", [&] { read = log.ReadLatest().size(); });
  std::printf("  entries read: %zu\n", read);

  {
    std::ofstream junk(file, std::ios::binary | std::ios::trunc);
    std::string block(1024 * 1024, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7919 % 251);
    for (std::uintmax_t written = 0; written < kForeignFileBytes; written += block.size()) {
      junk.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  Report("read back from a 50 MB file of binary junk (+ older record)",
         [&] { read = log.ReadLatest().size(); });
  std::printf("  entries read: %zu (all from the older generation)\n", read);

  fs::remove_all(folder);
  return 0;
}
