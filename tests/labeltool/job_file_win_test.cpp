// The tool's job file on Windows: a device is refused.
#include <gtest/gtest.h>

#include "labeltool/job_file.h"

namespace kalvero::labeltool {
namespace {

TEST(ReadJobFileWin, RefusesADevice) {
  JobFile job;
  std::string error;
  EXPECT_FALSE(ReadJobFile(L"NUL", 1024, job, error));
  EXPECT_EQ(error, kJobNotRegular);
}

}  // namespace
}  // namespace kalvero::labeltool
