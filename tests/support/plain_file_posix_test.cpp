// What the program's own files meet at their names on Linux, for each way it opens them: a link
// is never opened through, a FIFO or a device never holds the open, a new file never replaces
// anything.
#include "support/plain_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using Access = PlainFile::Access;

TEST(PlainFilePosix, EachKindOfNameForEachAccess) {
  const std::error_code none;
  const std::error_code link = PlainFileError::Link;
  const std::error_code notRegular = PlainFileError::NotRegular;
  const std::error_code exists = std::make_error_code(std::errc::file_exists);
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  const struct {
    const char* what;
    std::function<void(const fs::path& name, const fs::path& other)> arrange;
    std::error_code read, append, createNew;
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, missing, none, none},
      {"a regular file", [](const fs::path& name, const fs::path&) { std::ofstream(name) << "x"; },
       none, none, exists},
      {"a folder", [](const fs::path& name, const fs::path&) { fs::create_directory(name); },
       notRegular, notRegular, exists},
      {"a FIFO", [](const fs::path& name, const fs::path&) { ::mkfifo(name.c_str(), 0600); },
       notRegular, notRegular, exists},
      {"a link to a regular file",
       [](const fs::path& name, const fs::path& other) {
         std::ofstream(other) << "x";
         fs::create_symlink(other, name);
       },
       link, link, exists},
      {"a link to nothing yet",
       [](const fs::path& name, const fs::path& other) { fs::create_symlink(other, name); }, link,
       link, exists},
      {"a link to a device",
       [](const fs::path& name, const fs::path&) { fs::create_symlink("/dev/zero", name); }, link,
       link, exists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [access, expected] : {std::pair{Access::Read, c.read},
                                           {Access::Append, c.append},
                                           {Access::CreateNew, c.createNew}}) {
      testing::TempFolder temp;
      const fs::path name = temp.path() / "arquivo";
      const fs::path other = temp.path() / "outro";
      c.arrange(name, other);
      std::error_code error;
      const PlainFile file = PlainFile::Open(name, access, error);
      EXPECT_EQ(error, expected) << static_cast<int>(access) << ": " << error.message();
      EXPECT_EQ(static_cast<bool>(file), !expected);
      // Nothing was made at the link's end.
      EXPECT_EQ(fs::exists(other), c.what == std::string("a link to a regular file"));
    }
  }
}

TEST(PlainFilePosix, FollowingOwnLinksReadsOnlyARegularFile) {
  testing::TempFolder temp;
  std::ofstream(temp.path() / "meu.ini") << "[IniSistema]\n";
  fs::create_symlink(temp.path() / "meu.ini", temp.path() / "link.ini");
  fs::create_symlink("/dev/zero", temp.path() / "zero.ini");
  std::error_code error;
  const PlainFile own =
      PlainFile::Open(temp.path() / "link.ini", Access::Read, error, PlainFile::Links::FollowOwn);
  ASSERT_TRUE(own) << error.message();
  EXPECT_EQ(own.ReadAt(0, 100), std::optional<std::string>("[IniSistema]\n"));
  EXPECT_FALSE(
      PlainFile::Open(temp.path() / "zero.ini", Access::Read, error, PlainFile::Links::FollowOwn));
  EXPECT_EQ(error, PlainFileError::Link);
  // Writing never follows.
  EXPECT_FALSE(PlainFile::Open(temp.path() / "link.ini", Access::Append, error,
                               PlainFile::Links::FollowOwn));
  EXPECT_EQ(error, PlainFileError::Link);
}

}  // namespace
}  // namespace kalvero
