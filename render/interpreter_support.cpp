#include "render/interpreter_support.h"

#include <algorithm>
#include <utility>

#include "render/interpreters.h"

namespace kalvero::render::support {
namespace {

// Far beyond every number of the languages; a longer run of digits saturates here.
constexpr long long kSaturation = 1'000'000'000'000LL;

constexpr std::string_view kTooManyItems =
    "a etiqueta tem mais itens do que o limite; os demais foram ignorados";
constexpr std::string_view kTooManyLabels =
    "o trabalho tem mais etiquetas do que o limite; as demais foram ignoradas";
constexpr std::string_view kOutOfRange = "um número fora da faixa foi limitado";
constexpr std::string_view kTextCut = "um texto passou do tamanho máximo e foi cortado";

}  // namespace

void Findings::AddOnce(std::string_view text, std::vector<std::string>& list,
                       std::unordered_set<std::string>& seen) {
  if (list.size() >= kMaxFindings) return;
  std::string key(text);
  if (seen.insert(key).second) list.push_back(std::move(key));
}

void Findings::Skip(std::string_view name) {
  AddOnce(name, skipped_, seenSkipped_);
}
void Findings::Problem(std::string_view text) {
  AddOnce(text, problems_, seenProblems_);
}

void Findings::MoveInto(Interpretation& out) {
  out.skipped = std::move(skipped_);
  out.problems = std::move(problems_);
}

std::optional<long long> ParseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min(kSaturation, value * 10 + (c - '0'));
  }
  return negative ? -value : value;
}

std::optional<int> ParseDigits(std::string_view text) {
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  const auto value = ParseInteger(text);
  if (!value) return std::nullopt;
  return static_cast<int>(std::min<long long>(*value, kMaxCoordinate * 1000LL));
}

int ClampTo(long long value, int lo, int hi, bool& clamped) {
  if (value < lo) {
    clamped = true;
    return lo;
  }
  if (value > hi) {
    clamped = true;
    return hi;
  }
  return static_cast<int>(value);
}

int Bounded(long long value, int lo, int hi, Findings& findings) {
  bool clamped = false;
  const int result = ClampTo(value, lo, hi, clamped);
  if (clamped) findings.Problem(kOutOfRange);
  return result;
}

void AddItem(LabelFormat& label, Item item, Findings& findings) {
  if (label.items.size() >= kMaxItemsPerLabel) {
    findings.Problem(kTooManyItems);
    return;
  }
  label.items.push_back(std::move(item));
}

void AddLabel(Interpretation& out, LabelFormat label, Findings& findings) {
  if (out.labels.size() >= kMaxLabelsPerJob) {
    findings.Problem(kTooManyLabels);
    return;
  }
  out.labels.push_back(std::move(label));
}

std::string CutTo(std::string_view text, std::size_t limit, Findings& findings) {
  if (text.size() > limit) {
    findings.Problem(kTextCut);
    text = text.substr(0, limit);
  }
  return std::string(text);
}

std::string_view WithoutByteOrderMark(std::string_view job) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (job.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    job.remove_prefix(kByteOrderMark.size());
  return job;
}

std::string_view LineCursor::NextLine() {
  const std::size_t start = pos_;
  std::size_t end = start;
  while (end < job_.size() && job_[end] != '\n' && job_[end] != '\r') ++end;
  pos_ = end;
  SkipTerminator();
  return job_.substr(start, end - start);
}

void LineCursor::SkipTerminator() {
  if (pos_ < job_.size() && job_[pos_] == '\r') ++pos_;
  if (pos_ < job_.size() && job_[pos_] == '\n') ++pos_;
}

std::string_view LineCursor::Take(std::size_t count) {
  const std::size_t n = std::min(count, job_.size() - pos_);
  const std::string_view bytes = job_.substr(pos_, n);
  pos_ += n;
  return bytes;
}

}  // namespace kalvero::render::support
