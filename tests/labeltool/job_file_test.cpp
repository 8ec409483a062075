// The tool's job file on every system: read whole up to the limit, cut beyond it, and refused
// when it is missing or a folder.
#include "labeltool/job_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/temp_folder.h"

namespace kalvero::labeltool {
namespace {

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ReadJobFile, ReadsUpToTheLimitAndSaysWhenTheFileHoldsMore) {
  testing::TempFolder folder;
  constexpr std::size_t kLimit = 100 * 1024;  // more than one read's chunk
  const struct {
    std::size_t size;
    bool cut;
  } cases[] = {{0, false},      {1, false},         {kLimit - 1, false},
               {kLimit, false}, {kLimit + 1, true}, {3 * kLimit, true}};
  for (const auto& c : cases) {
    std::string bytes(c.size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    const auto file = folder / "job.txt";
    WriteBytes(file, bytes);
    JobFile job;
    std::string error;
    ASSERT_TRUE(ReadJobFile(file, kLimit, job, error)) << c.size << ": " << error;
    EXPECT_EQ(job.cut, c.cut) << c.size;
    EXPECT_EQ(job.bytes, bytes.substr(0, kLimit)) << c.size;
  }
}

TEST(ReadJobFile, RefusesAMissingFileAndAFolder) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "pasta");
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"nada.txt", kJobMissing}, {"pasta", kJobIsFolder}};
  for (const auto& c : cases) {
    JobFile job;
    std::string error;
    EXPECT_FALSE(ReadJobFile(folder / c.name, 1024, job, error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace kalvero::labeltool
