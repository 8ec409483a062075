// Prints what drawing label jobs costs: each sample job of the three languages drawn again and
// again (median and worst milliseconds a label, warm), the first label of a fresh process, the
// peak memory, and a 50 MB job of garbage. Run by hand:
//   build/native/bench/render_bench [folder of jobs]   (or the .exe of a Windows preset, under
//   Wine)
// Goals on the development machine: median under 10 ms, worst under 50 ms, 50 MB under 1 s.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "render/preview.h"
#include "support/path_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kalvero::render::PreviewLabelJob;

constexpr int kRuns = 20;
constexpr int kGarbageRuns = 5;
constexpr std::size_t kGarbageBytes = 50u * 1024 * 1024;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = kalvero::PathFromText(argc > 1 ? argv[1] : KALVERO_BENCH_LABELS);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no jobs in %s\n", kalvero::TextFromPath(folder).c_str());
    return 1;
  }

  std::uint64_t blackDots = 0;   // printed, so that no drawing can be left out as unused
  std::vector<double> perLabel;  // every label's median, warm
  std::vector<double> worstPerLabel;
  double firstMs = 0;
  std::size_t labels = 0;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string job = ReadFile(files[f]);
    std::vector<double> times;
    std::size_t count = 0;
    for (int run = 0; run <= kRuns; ++run) {
      const auto start = Clock::now();
      const auto preview = PreviewLabelJob(job);
      const double ms = Milliseconds(Clock::now() - start);
      count = std::max<std::size_t>(1, preview.labels.size());
      for (const auto& label : preview.labels) {
        blackDots +=
            static_cast<std::uint64_t>(std::count(label.pixels.begin(), label.pixels.end(), 0));
      }
      if (f == 0 && run == 0) firstMs = ms / static_cast<double>(count);
      if (run > 0) times.push_back(ms / static_cast<double>(count));  // run 0 warms the caches
    }
    labels += count;
    const double median = Median(times);
    const double worst = *std::max_element(times.begin(), times.end());
    for (std::size_t i = 0; i < count; ++i) {
      perLabel.push_back(median);
      worstPerLabel.push_back(worst);
    }
    std::printf("%-28s %2zu label(s)  median %7.2f ms  worst %7.2f ms a label\n",
                kalvero::TextFromPath(files[f].filename()).c_str(), count, median, worst);
  }
  std::printf(
      "\n%zu labels in %zu jobs: median %.2f ms, worst %.2f ms a label (warm); the first "
      "label of the process %.2f ms\n",
      labels, files.size(), Median(perLabel),
      *std::max_element(worstPerLabel.begin(), worstPerLabel.end()), firstMs);
  std::printf("(%llu black dots drawn in all)\n", static_cast<unsigned long long>(blackDots));
  std::printf("peak memory after the labels: %.1f MB\n",
              static_cast<double>(kalvero::bench::PeakMemoryBytes()) / (1024.0 * 1024.0));

  std::mt19937 random(7);
  std::string garbage(kGarbageBytes, '\0');
  for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
  std::vector<double> garbageTimes;
  for (int run = 0; run < kGarbageRuns; ++run) {
    const auto start = Clock::now();
    const auto preview = PreviewLabelJob(garbage);
    garbageTimes.push_back(Milliseconds(Clock::now() - start));
  }
  std::printf("50 MB of garbage: median %.1f ms, worst %.1f ms\n", Median(garbageTimes),
              *std::max_element(garbageTimes.begin(), garbageTimes.end()));
  std::printf("peak memory after the garbage (the job's 50 MB included): %.1f MB\n",
              static_cast<double>(kalvero::bench::PeakMemoryBytes()) / (1024.0 * 1024.0));
  return 0;
}
