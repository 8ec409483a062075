// Why the record could not be written, with the system's real errors: a folder at its name, a
// file in its folder's place, a read-only file met by an ordinary user (root ignores file modes),
// and links at its names to another user's file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <unistd.h>

#include "history/label_log.h"
#include "support/plain_file.h"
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

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(LabelLogFailureTest, ALinkToAnotherUsersFileIsNeitherWrittenThroughNorRead) {
  // The other user's file may be written by anyone; the folder is shared, so anyone may put a
  // link at the record's names.
  const fs::path theirs = temp_.path() / "deles.log";
  const LogEntry theirEntry{kNoon, LogOutcome::Failed, "x", 1, "linha do outro usuário"};
  const std::string theirText = FormatLogLine(theirEntry);
  const fs::path older = LabelLog(file_).OlderFile();
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::string appended;  // what Append did, as the child tells it
    std::size_t entriesRead;
  } cases[] = {
      {"the record is the link", [&] { fs::create_symlink(theirs, file_); },
       "not written: the name is a link to another file", 0},
      {"the older generation is the link, and the full record moves aside",
       [&] {
         std::ofstream(file_) << FormatLogLine(kEntry);
         fs::permissions(file_, fs::perms::all);
         fs::create_symlink(theirs, older);
       },
       "written", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path());
    fs::permissions(temp_.path(), fs::perms::all);
    std::ofstream(theirs) << theirText;
    fs::permissions(theirs, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read |
                                fs::perms::others_write);
    ASSERT_EQ(::chown(theirs.c_str(), testing::kSecondUserId, testing::kSecondUserGroup), 0);
    c.arrange();
    const auto told = testing::RunAsUnprivilegedUser([&] {
      // A cap the record's one line fills: the next line moves it aside.
      LabelLog log(file_, FormatLogLine(kEntry).size());
      const std::size_t read = log.ReadLatest().size();
      const std::string appended =
          log.Append(kEntry) ? "written" : "not written: " + log.LastFailure().message();
      return appended + "|" + std::to_string(read);
    });
    if (!told) GTEST_SKIP() << "needs root to run the program's side as another user";
    EXPECT_EQ(*told, c.appended + "|" + std::to_string(c.entriesRead));
    EXPECT_EQ(Contents(theirs), theirText) << "the other user's file was written";
  }
}

TEST_F(LabelLogFailureTest, ALinkAtTheRecordsNameIsToldAsALink) {
  fs::create_symlink(temp_.path() / "outro.log", file_);
  LabelLog log(file_);
  EXPECT_FALSE(log.Append(kEntry));
  EXPECT_EQ(log.LastFailure(), PlainFileError::Link);
  EXPECT_FALSE(fs::exists(temp_.path() / "outro.log"));
}

}  // namespace
}  // namespace kalvero
