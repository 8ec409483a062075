// The tool's job file on Linux: a symbolic link is not followed, a pipe or a device is refused
// without waiting for a writer, and a file the user may not read is said so.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "labeltool/job_file.h"
#include "tests/temp_folder.h"
#include "tests/unprivileged_user.h"

namespace kalvero::labeltool {
namespace {

TEST(ReadJobFilePosix, RefusesWhatIsNoRegularFileOfItsOwn) {
  testing::TempFolder folder;
  std::ofstream(folder / "job.txt") << "^XA^XZ";
  std::filesystem::create_symlink(folder / "job.txt", folder / "link.txt");
  ASSERT_EQ(mkfifo((folder / "fila").c_str(), 0600), 0);
  const struct {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {folder / "link.txt", kJobIsLink},
      // Opened without blocking, though no writer ever comes.
      {folder / "fila", kJobNotRegular},
      {"/dev/null", kJobNotRegular},
  };
  for (const auto& c : cases) {
    JobFile job;
    std::string error;
    EXPECT_FALSE(ReadJobFile(c.file, 1024, job, error)) << c.file;
    EXPECT_EQ(error, c.reason) << c.file;
  }
}

TEST(ReadJobFilePosix, SaysWhenTheUserMayNotReadTheFile) {
  testing::TempFolder folder;
  const auto file = folder / "job.txt";
  std::ofstream(file) << "^XA^XZ";
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  const auto error = testing::RunAsUnprivilegedUser([&] {
    JobFile job;
    std::string reason;
    return ReadJobFile(file, 1024, job, reason) ? std::string("read") : reason;
  });
  if (!error) GTEST_SKIP() << "needs root to run as another user";
  EXPECT_EQ(*error, kJobNoPermission);
}

}  // namespace
}  // namespace kalvero::labeltool
