// Prints what the labels' archive costs: with 5 000 archived labels of the three languages and
// again with 100 000 (a busy desk's year), the time LabelStore::Keep adds to a pass, the time
// LabelArchive::Add takes, opening an entry (Entry + LabelBytes), moving to the next one (Next),
// searches over everything, opening the archive and rebuilding its index, and its size on disk.
// Run by hand:
//   build/native/bench/archive_bench [counts...] [--labels folder] [--work folder]
//   (or the .exe of a Windows preset, under Wine)
// Goals on the development machine: Keep under 5 ms; a search under 20 ms at 5 000 labels and
// under 100 ms at 100 000.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "archive/label_archive.h"
#include "render/preview.h"
#include "support/path_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kalvero;

constexpr std::size_t kDefaultCounts[] = {5'000, 100'000};
constexpr int kLookups = 500;
constexpr int kSearchRuns = 30;
constexpr int kOpenRuns = 3;
// The entries are spread over this many days before today, inside the default age bound.
constexpr int kSpreadDays = 360;
constexpr const char* kNames[] = {"Joao Silva", "Maria Souza",    "Jose Santos",  "Ana Oliveira",
                                  "Pedro Lima", "Lucia Ferreira", "Carlos Costa", "Paula Rocha"};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Figures {
  std::vector<double> times;
  void Add(Clock::duration d) { times.push_back(Milliseconds(d)); }
  void Print(const char* what) {
    std::sort(times.begin(), times.end());
    std::printf("  %-52s median %8.3f ms  worst %8.3f ms  (%zu)\n", what, times[times.size() / 2],
                times.back(), times.size());
  }
};

// A sample job and where its first text is, so that each archived label says something else.
struct Sample {
  std::string job;
  std::size_t textAt = std::string::npos;
  std::size_t textLength = 0;
};

std::vector<Sample> LoadSamples(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Sample> samples;
  for (const fs::path& file : files) {
    Sample sample{ReadFile(file)};
    const render::Preview preview = render::PreviewLabelJob(sample.job);
    for (const auto& label : preview.labels) {
      for (const auto& content : label.contents) {
        if (content.kind != render::FoundContent::Kind::Text || content.text.size() < 4) continue;
        const std::size_t at = sample.job.find(content.text);
        if (at == std::string::npos) continue;
        sample.textAt = at;
        sample.textLength = content.text.size();
        break;
      }
      if (sample.textAt != std::string::npos) break;
    }
    samples.push_back(std::move(sample));
  }
  return samples;
}

// The n-th label: a sample with its first text replaced by an order number and a name.
std::string Varied(const std::vector<Sample>& samples, std::size_t n) {
  const Sample& sample = samples[n % samples.size()];
  const std::string text = "PEDIDO " + std::to_string(100000 + n) + " " +
                           kNames[(n / samples.size()) % std::size(kNames)];
  if (sample.textAt == std::string::npos) return sample.job + "\n" + text + "\n";
  std::string job = sample.job;
  job.replace(sample.textAt, sample.textLength, text);
  return job;
}

LocalTime DayOf(std::chrono::sys_days day, int secondOfDay) {
  const std::chrono::year_month_day date{day};
  return {static_cast<int>(date.year()),
          static_cast<int>(unsigned(date.month())),
          static_cast<int>(unsigned(date.day())),
          secondOfDay / 3600,
          secondOfDay / 60 % 60,
          secondOfDay % 60};
}

std::uintmax_t BytesUnder(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    if (item->is_regular_file(error)) bytes += item->file_size(error);
  }
  return bytes;
}

// A file takes whole blocks of the disk.
constexpr std::uintmax_t kBlockBytes = 4096;
std::uintmax_t BlocksUnder(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    if (item->is_regular_file(error)) {
      bytes += (item->file_size(error) + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    }
  }
  return bytes;
}

double Megabytes(std::uintmax_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void Run(const std::vector<Sample>& samples, std::size_t count, const fs::path& work) {
  std::printf("%zu archived labels (%zu sample jobs, each with its own texts)\n", count,
              samples.size());
  const fs::path folder = work / std::to_string(count) / std::string(kArchiveFolderName);
  fs::remove_all(folder.parent_path());
  ArchiveFailure failure;
  std::unique_ptr<LabelArchive> archive = OpenLabelArchive(folder, {}, failure);
  if (!archive) {
    std::fprintf(stderr, "cannot open the archive: %s\n", failure.text.c_str());
    return;
  }
  const LabelStore store(folder);
  const LocalTime today = LocalNow();
  const std::chrono::sys_days last{std::chrono::year_month_day{
      std::chrono::year{today.year}, std::chrono::month{static_cast<unsigned>(today.month)},
      std::chrono::day{static_cast<unsigned>(today.day)}}};
  const auto first = last - std::chrono::days(kSpreadDays);

  Figures keep, add;
  std::vector<std::int64_t> ids;
  std::uintmax_t labelBytes = 0;
  const auto fillStart = Clock::now();
  for (std::size_t n = 0; n < count; ++n) {
    const std::string job = Varied(samples, n);
    labelBytes += job.size();
    auto start = Clock::now();
    const std::optional<LabelId> id = store.Keep(job, failure);
    keep.Add(Clock::now() - start);
    if (!id) {
      std::fprintf(stderr, "Keep failed: %s\n", failure.text.c_str());
      return;
    }
    const auto day = first + std::chrono::days(static_cast<int>(n * kSpreadDays / count));
    LogEntry record{DayOf(day, static_cast<int>(n % 86400)),
                    n % 50 == 7 ? LogOutcome::Failed : LogOutcome::Printed,
                    "LPT1:",
                    job.size(),
                    "enviada à impressora",
                    *id};
    start = Clock::now();
    const std::optional<std::int64_t> entry = archive->Add(record, std::nullopt, failure);
    add.Add(Clock::now() - start);
    if (!entry) {
      std::fprintf(stderr, "Add failed: %s\n", failure.text.c_str());
      return;
    }
    ids.push_back(*entry);
  }
  std::printf("  filled in %.1f s\n", Milliseconds(Clock::now() - fillStart) / 1000.0);
  keep.Print("Keep (the pass worker: hash, write, flush, rename)");
  add.Print("Add (journal, texts from the renderer, index)");

  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> anyEntry(0, ids.size() - 1);
  Figures open, next, nextInSearch;
  std::size_t bytesRead = 0;
  const ArchiveQuery pedido{.text = "pedido"};
  for (int i = 0; i < kLookups; ++i) {
    const std::int64_t id = ids[anyEntry(random)];
    auto start = Clock::now();
    const std::optional<ArchivedEntry> entry = archive->Entry(id);
    const std::optional<std::string> bytes = archive->LabelBytes(entry->record.label);
    open.Add(Clock::now() - start);
    bytesRead += bytes ? bytes->size() : 0;
    start = Clock::now();
    const auto older = archive->Next(id, {}, true);
    next.Add(Clock::now() - start);
    start = Clock::now();
    const auto found = archive->Next(id, pedido, true);
    nextInSearch.Add(Clock::now() - start);
    bytesRead += (older ? 1 : 0) + (found ? 1 : 0);
  }
  open.Print("open an entry (Entry + LabelBytes)");
  next.Print("next entry (Next, no search)");
  nextInSearch.Print("next entry within the search \"pedido\"");

  struct Search {
    const char* what;
    ArchiveQuery query;
  };
  std::size_t rareLabel = count / 2;
  while (samples[rareLabel % samples.size()].textAt == std::string::npos) ++rareLabel;
  const std::string rare = std::to_string(100000 + rareLabel);
  const Search searches[] = {
      {"history page: newest 200, no filter", {}},
      {"\"pedido\" (every label), newest 200", {.text = "pedido"}},
      {"a name: \"maria souza\"", {.text = "maria souza"}},
      {"one order number (one label)", {.text = rare}},
      {"a number's start: \"1000\" (up to 1000 labels)", {.text = "1000"}},
      {"a word no label has", {.text = "inexistente"}},
      {"\"joao\" and outcome erro", {.text = "joao", .outcome = LogOutcome::Failed}},
      {"one day, no text",
       {.from = DayOf(first + std::chrono::days(100), 0),
        .to = DayOf(first + std::chrono::days(100), 0)}},
  };
  Figures all;
  for (const Search& search : searches) {
    Figures figures;
    std::size_t found = 0;
    for (int run = 0; run < kSearchRuns; ++run) {
      const auto start = Clock::now();
      found = archive->Search(search.query).size();
      const auto took = Clock::now() - start;
      figures.Add(took);
      all.Add(took);
    }
    char what[160];
    std::snprintf(what, sizeof what, "search %s [%zu]", search.what, found);
    figures.Print(what);
  }
  all.Print("every search above");
  archive.reset();

  Figures reopen, rebuild;
  for (int run = 0; run < kOpenRuns; ++run) {
    auto start = Clock::now();
    archive = OpenLabelArchive(folder, {}, failure);
    reopen.Add(Clock::now() - start);
    archive.reset();
    fs::remove(folder / "indice.sqlite3");
    start = Clock::now();
    archive = OpenLabelArchive(folder, {}, failure);
    rebuild.Add(Clock::now() - start);
    archive.reset();
  }
  reopen.Print("open the archive (check, catch up, sweep)");
  rebuild.Print("rebuild the index from the journal and labels");

  const std::uintmax_t blocks = BlocksUnder(folder / "etiquetas");
  const std::uintmax_t contents = BytesUnder(folder / "etiquetas");
  const std::uintmax_t journal = BytesUnder(folder / "diario");
  const std::uintmax_t total = BytesUnder(folder);
  std::printf(
      "  size on disk: %.1f MB in all: labels %.1f MB (%.1f MB of jobs), journal %.1f MB, "
      "index %.1f MB  (read %zu)\n",
      Megabytes(total), Megabytes(contents), Megabytes(labelBytes), Megabytes(journal),
      Megabytes(total - contents - journal), bytesRead);
  std::printf(
      "  the labels' files in whole 4 KiB blocks (what most disks give a small file): "
      "%.1f MB\n",
      Megabytes(blocks));
  fs::remove_all(folder.parent_path());
}

}  // namespace

int main(int argc, char** argv) {
  fs::path labels = PathFromText(KALVERO_BENCH_LABELS);
  fs::path work = fs::temp_directory_path() / "kalvero-archive-bench";
  std::vector<std::size_t> counts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--labels") == 0 && i + 1 < argc) {
      labels = PathFromText(argv[++i]);
    } else if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc) {
      work = PathFromText(argv[++i]);
    } else {
      counts.push_back(std::stoul(argv[i]));
    }
  }
  if (counts.empty()) counts.assign(std::begin(kDefaultCounts), std::end(kDefaultCounts));
  const std::vector<Sample> samples = LoadSamples(labels);
  if (samples.empty()) {
    std::fprintf(stderr, "no jobs in %s\n", TextFromPath(labels).c_str());
    return 1;
  }
  for (const std::size_t count : counts) Run(samples, count, work);
  fs::remove_all(work);
  return 0;
}
