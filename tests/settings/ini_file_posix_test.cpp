// The settings file and links at its name, met by an ordinary user in a folder others can write:
// a link to another user's file is neither read nor written through; one to a file of the user's
// own is read, and replaced by a file of its own when written.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "settings/ini_file.h"
#include "tests/temp_folder.h"
#include "tests/unprivileged_user.h"

namespace kalvero::ini {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLimite = 2047;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SettingsLinks, ALinkIsFollowedOnlyIntoTheUsersOwnFileAndNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program's side as another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  const struct {
    const char* what;
    uid_t owner;
    gid_t group;
    std::string read;     // the value read through the link
    std::string written;  // the settings file's text afterwards
  } cases[] = {
      {"another user's file", testing::kSecondUserId, testing::kSecondUserGroup, "",
       "[IniSistema]\nPorta=/dev/usb/lp0\n"},
      {"the user's own file", nobody->pw_uid, nobody->pw_gid, "/srv/deles/",
       "[IniSistema]\nPastaLeituraArquivo=/srv/deles/\nPorta=/dev/usb/lp0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder temp;
    fs::permissions(temp.path(), fs::perms::all);
    const fs::path target = temp.path() / "alvo.ini";
    const fs::path ini = temp.path() / "kalveroMonitorArgox.ini";
    const std::string targetText = "[IniSistema]\nPastaLeituraArquivo=/srv/deles/\n";
    std::ofstream(target) << targetText;
    // Anyone may write it: only the program's care keeps it from being written.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read |
                                fs::perms::others_write);
    ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
    fs::create_symlink(target, ini);
    const auto told = testing::RunAsUnprivilegedUser([&] {
      std::string text = ReadValue(ini, "IniSistema", "PastaLeituraArquivo", kLimite) + "|";
      text += WriteValue(ini, "IniSistema", "Porta", "/dev/usb/lp0") ? "written" : "refused";
      return text;
    });
    ASSERT_TRUE(told);
    EXPECT_EQ(*told, c.read + "|written");
    EXPECT_FALSE(fs::is_symlink(ini));
    EXPECT_EQ(Contents(ini), c.written);
    EXPECT_EQ(Contents(target), targetText) << "written through the link";
  }
}

TEST(SettingsLinks, WhatIsNotARegularFileIsNotReadNorReplaced) {
  testing::TempFolder temp;
  const fs::path fifo = temp.path() / "fila.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = temp.path() / "zero.ini";
  fs::create_symlink("/dev/zero", device);
  for (const fs::path& ini : {fifo, device}) {
    SCOPED_TRACE(ini.filename().string());
    // Neither blocks nor reads without end.
    EXPECT_EQ(ReadValue(ini, "IniSistema", "Porta", kLimite), "");
  }
  EXPECT_FALSE(WriteValue(fifo, "IniSistema", "Porta", "/dev/usb/lp0"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

}  // namespace
}  // namespace kalvero::ini
