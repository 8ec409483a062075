// Labels of the three languages with chosen texts, and an archive in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/label_archive.h"
#include "tests/temp_folder.h"

namespace kalvero::testing {

// PPLA and PPLB jobs name no code page: Windows-1252, whose upper half here is Latin-1's.
inline std::string Windows1252(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
      bytes +=
          static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      bytes += utf8[i];
    }
  }
  return bytes;
}

// A PPLB label with one text per line of `texts` and, when given, a Code 128 barcode.
inline std::string PplbLabel(const std::vector<std::string>& texts,
                             const std::string& barcode = {}) {
  std::string job = "N\n";
  int y = 20;
  for (const std::string& text : texts) {
    job += "A20," + std::to_string(y) + ",0,3,1,1,N,\"" + Windows1252(text) + "\"\n";
    y += 40;
  }
  if (!barcode.empty()) job += "B20," + std::to_string(y) + ",0,1,2,4,60,N,\"" + barcode + "\"\n";
  job += "P1\n";
  return job;
}

// A ZPL label with one text.
inline std::string ZplLabel(const std::string& text) {
  return "^XA^CI28^FO20,20^A0N,30,30^FD" + text + "^FS^XZ\n";
}

// A PPLA label with one text.
inline std::string PplaLabel(const std::string& text) {
  return "\x02L\nD11\n121100000200020" + Windows1252(text) + "\nE\n";
}

// In the future: the bounds are applied from today's date when the archive opens, and a test's
// entries must not age out of it on some later day.
inline constexpr LocalTime kDay{2098, 12, 15, 10, 0, 0};

inline LogEntry Printed(const LabelId& label, const LocalTime& time = kDay) {
  return {time, LogOutcome::Printed, "LPT1:", 100, "enviada à impressora", label};
}

class ArchiveTest : public ::testing::Test {
 protected:
  void Open(const ArchiveLimits& limits = {}) {
    archive_.reset();
    ArchiveFailure failure;
    archive_ = OpenLabelArchive(folder_, limits, failure);
    EXPECT_TRUE(archive_) << failure.text;
    EXPECT_EQ(failure.text, "");
  }
  void SetUp() override { Open(); }
  // Keeps `job` and adds its entry; the entry's number.
  std::int64_t Archive(const std::string& job, LogEntry record = Printed({})) {
    ArchiveFailure failure;
    const std::optional<LabelId> id = store_.Keep(job, failure);
    EXPECT_TRUE(id) << failure.text;
    record.label = id.value_or("");
    const std::optional<std::int64_t> entry = archive_->Add(record, std::nullopt, failure);
    EXPECT_TRUE(entry) << failure.text;
    return entry.value_or(0);
  }
  std::vector<std::int64_t> Found(ArchiveQuery query) {
    std::vector<std::int64_t> ids;
    for (const ArchivedEntry& entry : archive_->Search(query)) ids.push_back(entry.id);
    return ids;
  }

  TempFolder temp_{u8"kalvero-arquivo-ção"};
  std::filesystem::path folder_ = temp_.path() / std::string(kArchiveFolderName);
  LabelStore store_{folder_};
  std::unique_ptr<LabelArchive> archive_;
};

}  // namespace kalvero::testing
