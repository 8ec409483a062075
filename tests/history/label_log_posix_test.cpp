// Why the record could not be written, with the system's real errors: a folder at its name, a
// file in its folder's place, and a read-only file met by an ordinary user (root ignores file
// modes).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "history/label_log.h"
#include "tests/temp_folder.h"
#include "tests/unprivileged_user.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;

constexpr LocalTime kNoon{2026, 12, 15, 12, 0, 0};
const LogEntry kEntry{kNoon, LogOutcome::Printed, "/dev/usb/lp0", 19, "enviada à impressora"};

class LabelLogFailureTest : public ::testing::Test {
 protected:
  testing::TempFolder temp_{u8"kalvero-log-falha"};
  fs::path file_ = temp_.path() / std::string(kLogFileName);
};

TEST_F(LabelLogFailureTest, AFailedAppendSaysWhy) {
  const struct {
    const char* what;
    std::function<void()> breakIt;
    std::errc cause;
  } cases[] = {
      {"a folder at the record's name", [&] { fs::create_directories(file_); },
       std::errc::is_a_directory},
      // A missing folder is made; a file in its place cannot be.
      {"a file where its folder would be",
       [&] {
         fs::remove_all(temp_.path());
         std::ofstream(temp_.path()) << "not a folder";
       },
       std::errc::not_a_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt();
    LabelLog log(file_);
    EXPECT_FALSE(log.Append(kEntry));
    EXPECT_EQ(log.LastFailure(), c.cause) << log.LastFailure().message();
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path());
  }
}

TEST_F(LabelLogFailureTest, AReadOnlyRecordFailsWithoutPermission) {
  ASSERT_TRUE(LabelLog(file_).Append(kEntry));
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(temp_.path(), fs::perms::all);
  const auto cause = testing::RunAsUnprivilegedUser([&] {
    LabelLog log(file_);
    return log.Append(kEntry) ? std::string("written") : log.LastFailure().message();
  });
  if (!cause) GTEST_SKIP() << "needs root to run the program's side as another user";
  EXPECT_EQ(*cause, std::make_error_code(std::errc::permission_denied).message());
}

}  // namespace
}  // namespace kalvero
