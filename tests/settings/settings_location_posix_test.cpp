// Where the settings file lives on Linux: a portable copy keeps it beside itself, an installed
// program keeps it in the user's configuration folder.
#include "settings/settings_location_posix.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pasta_temporaria.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;

struct LocationCase {
  const char* name;
  bool iniExists;
  bool folderWritable;
  fs::path configHome;
  const char* expected;  // "beside", or a path below the temporary folder
};

class IniLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(IniLocationTest, BesideTheExecutableWhenItCanBeElseTheUsersConfigurationFolder) {
  const LocationCase& c = GetParam();
  const testing::PastaTemporaria pasta;
  const fs::path beside = pasta / "bin" / "kalveroMonitorArgox.ini";
  fs::create_directories(beside.parent_path());
  if (c.iniExists) std::ofstream(beside) << "[IniSistema]\n";
  const fs::path home = pasta / "home";
  const fs::path configHome =
      c.configHome.is_absolute() ? pasta.path() / c.configHome.relative_path() : c.configHome;

  const fs::path chosen = ChooseIniLocation(beside, {configHome, home},
                                            [&](const fs::path&) { return c.folderWritable; });

  const fs::path expected =
      std::string_view(c.expected) == "beside" ? beside : pasta.path() / c.expected;
  EXPECT_EQ(chosen, expected);
}

const LocationCase kLocations[] = {
    {"PortableCopyWithItsFile", true, false, "/xdg", "beside"},
    {"PortableCopyInAWritableFolder", false, true, "/xdg", "beside"},
    {"InstalledWithConfigHome", false, false, "/xdg", "xdg/kalveroMonitorArgox.ini"},
    {"InstalledWithoutConfigHome", false, false, "", "home/.config/kalveroMonitorArgox.ini"},
    // The desktop specification ignores a relative value.
    {"InstalledWithRelativeConfigHome", false, false, "xdg",
     "home/.config/kalveroMonitorArgox.ini"},
};

INSTANTIATE_TEST_SUITE_P(Location, IniLocationTest, ::testing::ValuesIn(kLocations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderWritable, AMissingFolderIsNotWritable) {
  const testing::PastaTemporaria pasta;
  EXPECT_TRUE(FolderWritable(pasta.path()));
  EXPECT_FALSE(FolderWritable(pasta / "falta"));
}

}  // namespace
}  // namespace kalvero
