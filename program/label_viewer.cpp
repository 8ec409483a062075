#include "program/label_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "labeltool/report.h"
#include "program/history_page.h"
#include "support/path_text.h"

namespace kalvero {

namespace {

using render::FoundContent;
using render::LabelPicture;
using render::Preview;

// Two scales this close are the same step: a fitted scale that happens to be one is not skipped.
constexpr double kSameScale = 1e-6;
constexpr char kZoomFitted[] = "Ajustada: ";
constexpr char kPercent[] = " %";
// What the details line and the lists say of the label.
constexpr char kDetailsSeparator[] = ", ";
constexpr char kDetailsTimes[] = " × ";
constexpr char kDetailsMillimetres[] = " mm (";
constexpr char kDetailsDots[] = " pontos)";
constexpr char kDetailsOneCopy[] = "1 cópia";
constexpr char kDetailsCopies[] = " cópias";
constexpr char kDetailsFirstOf[] = "a primeira de ";
constexpr char kDetailsLabels[] = " etiquetas do trabalho";
constexpr char kContentText[] = "Texto: ";
constexpr char kContentBarcode[] = "Código ";
constexpr char kContentSeparator[] = ": ";
constexpr char kClipped[] =
    "Cortada: parte do desenho ficou fora da etiqueta ou além do comprimento máximo.";
// The day in a picture's suggested name: it sorts by date.
constexpr char kSaveImageStamp[] = "%04d%02d%02d-%02d%02d%02d";
constexpr int kMonths = 12;

std::string Quoted(const std::string& text) {
  return "\"" + labeltool::Showable(text) + "\"";
}

// The same entry of the record, as the history read it back and as the archive keeps it: the
// reason may have been cut to a record line's length.
bool SameRecord(const LogEntry& a, const LogEntry& b) {
  return a.time == b.time && a.outcome == b.outcome && a.label == b.label && a.target == b.target &&
         a.size == b.size;
}

// The archived entry of `record`: the entries of its day and outcome, newest first, a page at a
// time, until it is found.
constexpr std::size_t kFindPage = 500;
std::optional<ArchivedEntry> FindArchived(LabelArchive& archive, const LogEntry& record) {
  ArchiveQuery query;
  query.outcome = record.outcome;
  query.from = record.time;
  query.to = record.time;
  query.limit = kFindPage;
  for (;;) {
    const std::vector<ArchivedEntry> page = archive.Search(query);
    for (const ArchivedEntry& entry : page) {
      if (SameRecord(entry.record, record)) return entry;
    }
    if (page.size() < query.limit) return std::nullopt;
    query.olderThan = page.back().id;
  }
}

int DaysIn(int year, int month) {
  static constexpr int kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

double FitScale(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return 1.0;
  const double scale = std::min(static_cast<double>(areaWidth) / pictureWidth,
                                static_cast<double>(areaHeight) / pictureHeight);
  return std::clamp(scale, kMinScale, kMaxScale);
}

double NextZoomStep(double scale, bool in) {
  if (in) {
    for (const double step : kZoomSteps) {
      if (step > scale + kSameScale) return step;
    }
    return kMaxScale;
  }
  for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step) {
    if (*step < scale - kSameScale) return *step;
  }
  return kMinScale;
}

std::string ZoomText(double scale, bool fitted) {
  const std::string percent = std::to_string(std::lround(scale * 100)) + kPercent;
  return fitted ? kZoomFitted + percent : percent;
}

std::optional<LocalTime> ParseDay(const std::string& text) {
  int day = 0, month = 0, year = 0;
  int used = 0;
  // Digits only between the slashes: sscanf alone would take signs and spaces.
  for (const char c : text) {
    if (c != '/' && (c < '0' || c > '9')) return std::nullopt;
  }
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &day, &month, &year, &used) != 3 ||
      used != static_cast<int>(text.size())) {
    return std::nullopt;
  }
  if (year < 1000 || month < 1 || month > kMonths || day < 1 || day > DaysIn(year, month)) {
    return std::nullopt;
  }
  return LocalTime{year, month, day, 0, 0, 0};
}

LabelViewer::LabelViewer(LabelViewerParts parts) : parts_(std::move(parts)) {}

void LabelViewer::Open(const LogEntry& record) {
  const bool first = !open_;
  open_ = true;
  parts_.view.ShowLabelWindow();
  if (first) {
    parts_.view.ShowSearch(search_.text, search_.outcomeChoice, search_.day);
  }
  Load(record, std::nullopt);
  // New entries may have come since the list was filled.
  RunSearch();
}

void LabelViewer::Follow(const LogEntry& record) {
  if (!open_) return;
  if (shown_ && SameRecord(shown_->record, record)) return;
  Load(record, std::nullopt);
  ShowFound();
}

void LabelViewer::Close() {
  if (!open_) return;
  open_ = false;
  parts_.view.HideLabelWindow();
}

void LabelViewer::LabelWindowClosed() {
  open_ = false;
}

void LabelViewer::Load(const LogEntry& record, std::optional<ArchivedEntry> known) {
  // Shown at once as the record has it; the archive completes it.
  if (known) {
    shown_ = *known;
  } else {
    shown_.emplace();
    shown_->record = record;
  }
  bytes_.reset();
  preview_.reset();
  message_ = kEtiquetaLoading;
  ShowEntryTexts();
  const std::uint64_t request = ++*entryRequest_;
  parts_.onArchive([this, record, known, request, latest = entryRequest_](LabelArchive* archive) {
    if (*latest != request) return;
    std::optional<ArchivedEntry> entry = known;
    std::shared_ptr<const std::string> bytes;
    if (archive) {
      if (!entry) entry = FindArchived(*archive, record);
      // A label kept but not yet (or no longer) in the index is still shown.
      if (!record.label.empty()) {
        if (std::optional<std::string> read = archive->LabelBytes(record.label)) {
          bytes = std::make_shared<const std::string>(std::move(*read));
        }
      }
    }
    const bool noArchive = archive == nullptr;
    parts_.toWindow([this, entry, bytes, request, noArchive] {
      if (*entryRequest_ != request) return;
      if (entry) shown_ = *entry;
      bytes_ = bytes;
      message_ = noArchive ? kEtiquetaNoArchive : kEtiquetaNotKept;
      ShowFound();
      if (!bytes) {
        ShowEntryTexts();
        return;
      }
      parts_.onRender([this, bytes, request, latest = entryRequest_] {
        if (*latest != request) return;
        auto preview = std::make_shared<const Preview>(render::PreviewLabelJob(*bytes));
        parts_.toWindow([this, request, preview] { ShowRendered(request, preview); });
      });
    });
  });
}

void LabelViewer::ShowRendered(std::uint64_t request, std::shared_ptr<const Preview> preview) {
  if (*entryRequest_ != request) return;
  preview_ = std::move(preview);
  message_ = preview_->labels.empty() && preview_->language != render::Language::NotALabel
                 ? kEtiquetaNoPicture
                 : std::string();
  ShowEntryTexts();
}

const LabelPicture* LabelViewer::Picture() const {
  if (!preview_ || preview_->labels.empty()) return nullptr;
  return &preview_->labels.front();
}

void LabelViewer::ShowEntryTexts() {
  LabelWindowEntry entry;
  if (shown_) {
    const HistoryRow row = HistoryRowOf(shown_->record);
    entry.title = kEtiquetaTitle + row.time;
    entry.recordLine = HistoryEntryText({row}, 0);
  }
  entry.message = message_;
  if (preview_) {
    entry.skipped = preview_->skipped;
    entry.skipped.insert(entry.skipped.end(), preview_->problems.begin(), preview_->problems.end());
    if (preview_->language == render::Language::NotALabel) {
      entry.plainText = preview_->plainView;
      entry.details = preview_->notALabelReason;
    }
  }
  if (const LabelPicture* picture = Picture()) {
    entry.picture = std::shared_ptr<const LabelPicture>(preview_, picture);
    std::string details(render::LanguageName(preview_->language));
    details.append(kDetailsSeparator)
        .append(labeltool::Millimetres(picture->width))
        .append(kDetailsTimes)
        .append(labeltool::Millimetres(picture->height))
        .append(kDetailsMillimetres)
        .append(std::to_string(picture->width))
        .append(kDetailsTimes)
        .append(std::to_string(picture->height))
        .append(kDetailsDots)
        .append(kDetailsSeparator)
        .append(picture->copies == 1 ? std::string(kDetailsOneCopy)
                                     : std::to_string(picture->copies) + kDetailsCopies);
    if (preview_->labels.size() > 1) {
      details.append(kDetailsSeparator)
          .append(kDetailsFirstOf)
          .append(std::to_string(preview_->labels.size()))
          .append(kDetailsLabels);
    }
    entry.details = std::move(details);
    for (const FoundContent& content : picture->contents) {
      if (content.kind == FoundContent::Kind::Text) {
        entry.contents.push_back(kContentText + Quoted(content.text));
      } else {
        entry.contents.push_back(kContentBarcode +
                                 std::string(render::SymbologyName(content.symbology)) +
                                 kContentSeparator + Quoted(content.text));
      }
    }
    if (picture->clipped) entry.skipped.emplace_back(kClipped);
  }
  entry.canReprint = bytes_ != nullptr;
  entry.canSave = entry.picture != nullptr;
  parts_.view.ShowEntry(entry);
  ApplyZoom();
}

void LabelViewer::ApplyZoom() {
  if (fitted_) {
    const LabelPicture* picture = Picture();
    scale_ = picture ? FitScale(picture->width, picture->height, areaWidth_, areaHeight_) : 1.0;
  }
  parts_.view.ShowZoom(scale_, ZoomText(scale_, fitted_));
}

void LabelViewer::PictureAreaResized(int width, int height) {
  areaWidth_ = width;
  areaHeight_ = height;
  ApplyZoom();
}

void LabelViewer::Zoom(ZoomCommand command) {
  switch (command) {
    case ZoomCommand::In:
    case ZoomCommand::Out:
      scale_ = NextZoomStep(scale_, command == ZoomCommand::In);
      fitted_ = false;
      break;
    case ZoomCommand::Fit:
      fitted_ = true;
      break;
    case ZoomCommand::Actual:
      scale_ = 1.0;
      fitted_ = false;
      break;
  }
  ApplyZoom();
}

void LabelViewer::ZoomWheel(int notches) {
  if (notches == 0) return;
  for (int n = 0; n < std::abs(notches); ++n) {
    scale_ = NextZoomStep(scale_, notches > 0);
  }
  fitted_ = false;
  ApplyZoom();
}

void LabelViewer::FoundChosen(std::size_t index) {
  if (index >= found_.size()) return;
  if (shown_ && shown_->id == found_[index].id && shown_->id != 0) return;
  Load(found_[index].record, found_[index]);
}

std::optional<ArchiveQuery> LabelViewer::QueryOf(const LabelSearch& search) const {
  ArchiveQuery query;
  query.text = search.text;
  if (search.outcomeChoice < std::size(label_window::kOutcomeChoices)) {
    query.outcome = label_window::kOutcomeChoices[search.outcomeChoice].outcome;
  }
  if (!search.day.empty()) {
    const std::optional<LocalTime> day = ParseDay(search.day);
    if (!day) return std::nullopt;
    query.from = day;
    query.to = day;
  }
  return query;
}

void LabelViewer::SearchChanged(const LabelSearch& search) {
  if (search == search_) return;
  search_ = search;
  RunSearch();
}

void LabelViewer::RunSearch() {
  const std::optional<ArchiveQuery> query = QueryOf(search_);
  const std::uint64_t request = ++*searchRequest_;
  if (!query) {
    parts_.view.ShowSearchMessage(kDayInvalid, true);
    return;
  }
  parts_.onArchive([this, query = *query, request, latest = searchRequest_](LabelArchive* archive) {
    // Typing overtakes searches: only the latest is asked.
    if (*latest != request) return;
    std::vector<ArchivedEntry> found;
    if (archive) found = archive->Search(query);
    const bool noArchive = archive == nullptr;
    parts_.toWindow([this, request, limit = query.limit, noArchive, found = std::move(found)] {
      if (*searchRequest_ != request) return;
      found_ = found;
      ShowFound();
      if (noArchive) {
        parts_.view.ShowSearchMessage(kEtiquetaNoArchive, true);
      } else if (found_.empty()) {
        parts_.view.ShowSearchMessage(kFoundNone, false);
      } else if (found_.size() == 1) {
        parts_.view.ShowSearchMessage(kFoundOne, false);
      } else if (found_.size() >= limit) {
        parts_.view.ShowSearchMessage(kFoundLatest, false);
      } else {
        parts_.view.ShowSearchMessage(std::to_string(found_.size()) + kFoundSome, false);
      }
    });
  });
}

void LabelViewer::ShowFound() {
  std::vector<FoundRow> rows;
  rows.reserve(found_.size());
  std::optional<std::size_t> chosen;
  for (std::size_t n = 0; n < found_.size(); ++n) {
    const HistoryRow row = HistoryRowOf(found_[n].record);
    rows.push_back({row.time, row.outcome, found_[n].firstText});
    if (!chosen && shown_ && SameRecord(found_[n].record, shown_->record)) chosen = n;
  }
  parts_.view.ShowFound(rows, chosen);
}

void LabelViewer::btnImprimirDeNovoEtiquetaClick() {
  if (!shown_ || !bytes_) return;
  // Copies: the program's handler may run events (its question) that change what is shown.
  const ArchivedEntry entry = *shown_;
  const std::shared_ptr<const std::string> bytes = bytes_;
  parts_.reprint(entry, *bytes);
}

void LabelViewer::btnSalvarImagemClick() {
  if (!Picture() || !shown_) return;
  const LocalTime& t = shown_->record.time;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, kSaveImageStamp, t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const std::optional<std::filesystem::path> file = parts_.view.ChooseImageFile(
      kSaveImageTitle, std::string(kSaveImageName) + stamp + kSaveImageExtension);
  if (!file) return;
  // The picture that was chosen, whatever is shown by the time it is written; off the window's
  // thread, as every write.
  const std::shared_ptr<const LabelPicture> picture(preview_, Picture());
  parts_.onRender([this, picture, file = *file] {
    std::string error;
    if (render::WritePng(*picture, file, error)) return;
    parts_.toWindow([this, error] { parts_.warn(kSaveImageFailed + error); });
  });
}

}  // namespace kalvero
