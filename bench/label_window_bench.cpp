// Prints what the window "Etiqueta" makes the user wait for, through its logic (LabelViewer) over
// a real archive, with the workers the program gives it: opening the window on an entry (its
// entry found by its record line, its label read and drawn), moving to the next entry of the list,
// and a search over everything, each from the request to what the window is shown. The window's
// own thread never waits: these are the times until the answer is posted back to it.
// Run by hand:
//   build/native/bench/label_window_bench [count] [--labels folder]
// The archive is made of `count` entries (5 000 by default) cycling through the sample jobs of
// the three languages (tests/render/labels), each with an order number of its own in front.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "archive/label_archive.h"
#include "program/label_viewer.h"
#include "program/worker_thread.h"
#include "support/path_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kalvero;

constexpr std::size_t kDefaultCount = 5'000;
constexpr int kOpens = 200;
constexpr int kMoves = 199;
constexpr int kSearches = 30;
// Three labels a second, from this morning on.
constexpr int kSecondsApart = 20;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Print(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("  %-44s median %8.3f ms  worst %8.3f ms  (%zu)\n", what, times[times.size() / 2],
              times.back(), times.size());
}

// The window's thread of the bench: what the workers post waits here until the bench runs it.
class Queue {
 public:
  void Post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ready_.notify_one();
  }
  // Runs what arrives until `done` holds.
  void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// The window: counts what it is shown.
class View final : public LabelWindowView {
 public:
  void ShowLabelWindow() override {}
  void ShowSearch(const std::string&, std::size_t, const std::string&) override {}
  void ShowFound(const std::vector<FoundRow>& rows, std::optional<std::size_t>) override {
    found = rows.size();
  }
  void ShowSearchMessage(const std::string&, bool) override { ++searches; }
  void ShowEntry(const LabelWindowEntry& entry) override {
    // What the window shows once it is done: the picture, the job's text, or why neither.
    if (entry.picture || !entry.plainText.empty() ||
        (!entry.message.empty() && entry.message != kEtiquetaLoading)) {
      ++drawn;
    }
  }
  void ShowZoom(double, const std::string&) override {}
  std::optional<fs::path> ChooseImageFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void HideLabelWindow() override {}
  int drawn = 0;
  int searches = 0;
  std::size_t found = 0;
};

std::vector<std::string> SampleJobs(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> jobs;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    jobs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return jobs;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path labels = PathFromText(KALVERO_BENCH_LABELS);
  std::size_t count = kDefaultCount;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--labels") == 0 && i + 1 < argc) {
      labels = PathFromText(argv[++i]);
    } else {
      count = std::stoul(argv[i]);
    }
  }
  const std::vector<std::string> jobs = SampleJobs(labels);
  if (jobs.empty()) {
    std::fprintf(stderr, "no jobs in %s\n", TextFromPath(labels).c_str());
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() / "kalvero-label-window-bench";
  fs::remove_all(folder);

  // The archive, filled as the passes would; the records kept for the opens.
  ArchiveFailure failure;
  std::unique_ptr<LabelArchive> archive = OpenLabelArchive(folder, ArchiveLimits{}, failure);
  if (!archive) {
    std::fprintf(stderr, "cannot open the archive: %s\n", failure.text.c_str());
    return 1;
  }
  const LabelStore store(folder);
  std::vector<LogEntry> records;
  const auto fillStart = Clock::now();
  for (std::size_t n = 0; n < count; ++n) {
    // An order number in a comment line of its own is no part of any language's drawing: the
    // contents differ, the pictures are the samples'.
    const std::string job = jobs[n % jobs.size()] + "\n" + std::to_string(100000 + n) + "\n";
    const int second = static_cast<int>(n) * kSecondsApart;
    LogEntry record{
        {2026, 12, 15 - second / 86400 % 14, second / 3600 % 24, second / 60 % 60, second % 60},
        LogOutcome::Printed,
        "LPT1:",
        job.size(),
        "enviada à impressora"};
    record.label = store.Keep(job, failure).value_or(LabelId());
    archive->Add(record, std::nullopt, failure);
    records.push_back(record);
  }
  std::printf("%zu archived labels (%zu sample jobs), filled in %.1f s\n", count, jobs.size(),
              Milliseconds(Clock::now() - fillStart) / 1000.0);

  Queue queue;
  View view;
  WorkerThread archiveWorker;
  WorkerThread renderWorker;
  LabelViewer viewer(LabelViewerParts{
      .view = view,
      .warn = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
      .onArchive =
          [&](std::function<void(LabelArchive*)> work) {
            archiveWorker.Post(
                [&archive, work = std::move(work)](std::stop_token) { work(archive.get()); });
          },
      .onRender =
          [&](std::function<void()> work) {
            renderWorker.Post([work = std::move(work)](std::stop_token) { work(); });
          },
      .toWindow = [&](std::function<void()> task) { queue.Post(std::move(task)); },
      .reprint = [](const ArchivedEntry&, const std::string&) {},
  });
  viewer.PictureAreaResized(560, 420);

  // Opening the window on entries spread over the whole archive (the history's double-click).
  std::vector<double> opens;
  for (int n = 0; n < kOpens; ++n) {
    const LogEntry& record = records[(records.size() - 1) * n / (kOpens - 1)];
    const int before = view.drawn;
    const int searchesBefore = view.searches;
    const auto start = Clock::now();
    viewer.Open(record);
    queue.RunUntil([&] { return view.drawn > before && view.searches > searchesBefore; });
    opens.push_back(Milliseconds(Clock::now() - start));
  }
  Print("opening the window on an entry", opens);

  // Moving down the list of the latest entries (the arrows in the window).
  std::vector<double> moves;
  for (int n = 1; n <= kMoves && n < static_cast<int>(view.found); ++n) {
    const int before = view.drawn;
    const auto start = Clock::now();
    viewer.FoundChosen(static_cast<std::size_t>(n));
    queue.RunUntil([&] { return view.drawn > before; });
    moves.push_back(Milliseconds(Clock::now() - start));
  }
  Print("moving to the next entry", moves);

  // A search over everything, as typed into the field.
  const char* kTexts[] = {"pedido", "joao", "100", "silva", "nada assim"};
  std::vector<double> searches;
  for (int n = 0; n < kSearches; ++n) {
    const int before = view.searches;
    const auto start = Clock::now();
    viewer.SearchChanged({kTexts[n % std::size(kTexts)], static_cast<std::size_t>(n % 3), ""});
    queue.RunUntil([&] { return view.searches > before; });
    searches.push_back(Milliseconds(Clock::now() - start));
  }
  Print("a search over everything", searches);

  archiveWorker.Stop();
  renderWorker.Stop();
  archive.reset();
  fs::remove_all(folder);
  return 0;
}
