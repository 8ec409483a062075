// What the PPLB and PPLA interpreters share: the bounded list of what was skipped and what went
// wrong, numbers read without overflow, items added within the label's bound, and a cursor that
// reads a job line by line while letting a command take raw bytes (graphics, counted data).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "render/interpreters.h"
#include "render/label_model.h"

namespace kalvero::render::support {

// The largest coordinate or size an interpreter passes on: beyond the widest and longest label,
// small enough that a multiplier (at most 62) cannot overflow an int.
inline constexpr int kMaxCoordinate = 32'000;
// The bytes of pictures one job may put into the model: graphics a job repeats (PPLA's Y
// records print one stored image again and again) or declares larger than its data must not
// make the interpreter allocate without end.
inline constexpr std::size_t kMaxBitmapBytesPerJob = 4 * kMaxGraphicDots / 8;
// How many different skipped names and problems one job reports: a job of garbage must not grow
// the lists without end.
inline constexpr std::size_t kMaxFindings = 200;

class Findings {
 public:
  void Skip(std::string_view name);
  void Problem(std::string_view text);
  void MoveInto(Interpretation& out);

 private:
  static void AddOnce(std::string_view text, std::vector<std::string>& list,
                      std::unordered_set<std::string>& seen);
  std::vector<std::string> skipped_;
  std::vector<std::string> problems_;
  std::unordered_set<std::string> seenSkipped_;
  std::unordered_set<std::string> seenProblems_;
};

// A decimal integer: optional sign, then digits only (nothing else). Saturates far beyond any
// value the languages use instead of overflowing; nullopt when the text is no number.
std::optional<long long> ParseInteger(std::string_view text);

// Digits only, exactly as many as the text holds (DPL's fixed-width fields).
std::optional<int> ParseDigits(std::string_view text);

// `value` within [lo, hi]; `clamped` becomes true when it was outside.
int ClampTo(long long value, int lo, int hi, bool& clamped);

// `value` within [lo, hi]; a value outside is limited and the limit is said once.
int Bounded(long long value, int lo, int hi, Findings& findings);

// Adds the item unless the label already holds kMaxItemsPerLabel; then says so once.
void AddItem(LabelFormat& label, Item item, Findings& findings);

// Adds the label unless the job already holds kMaxLabelsPerJob; then says so once.
void AddLabel(Interpretation& out, LabelFormat label, Findings& findings);

// Text longer than the model's bound is cut there, and the cut is said.
std::string CutTo(std::string_view text, std::size_t limit, Findings& findings);

// The job without a UTF-8 byte order mark in front (editors put one before the first command).
std::string_view WithoutByteOrderMark(std::string_view job);

class LineCursor {
 public:
  explicit LineCursor(std::string_view job) : job_(job) {}
  bool AtEnd() const { return pos_ >= job_.size(); }
  std::size_t Position() const { return pos_; }
  void MoveTo(std::size_t pos) { pos_ = pos < job_.size() ? pos : job_.size(); }
  std::string_view Job() const { return job_; }
  // The next line without its terminator (LF, CR LF or a lone CR).
  std::string_view NextLine();
  // Skips one line terminator if the cursor stands on one.
  void SkipTerminator();
  // Up to `count` raw bytes from the cursor (fewer at the end of the job).
  std::string_view Take(std::size_t count);

 private:
  std::string_view job_;
  std::size_t pos_ = 0;
};

}  // namespace kalvero::render::support
