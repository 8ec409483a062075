// Where the settings file lives on Linux: a portable copy keeps it beside itself, an installed
// program keeps it in the user's configuration folder.
#include "settings/settings_location_posix.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "../unprivileged_user.h"
#include "pasta_temporaria.h"
#include "settings/settings.h"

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
    // The XDG base directory rules ignore a relative value.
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

// The whole path an installed program takes: the program's folder (here, the test program's) is
// not the user's to write and holds no settings file, so the settings go to the user's
// configuration folder, created on the first save, whichever value is saved first (a new account
// may choose its printer before its folder).
TEST(ProgramaInstalado, GravaNaPastaDeConfiguracaoDoUsuario) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || !nobody) {
    GTEST_SKIP() << "needs root to play a user who may not write beside the program";
  }
  struct Caso {
    const char* nome;
    std::string (*gravarELer)();
    const char* esperado;
  };
  const Caso casos[] = {
      {"pasta",
       [] {
         GravarPastaMonitorada("/srv/etiquetas/");
         return LerPastaMonitorada();
       },
       "/srv/etiquetas/"},
      {"impressora",
       [] {
         GravarPorta("/dev/usb/lp0");
         return LerPorta();
       },
       "/dev/usb/lp0"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const testing::PastaTemporaria pasta;
    const fs::path casa = pasta.path() / "casa";
    fs::create_directory(casa);
    ASSERT_EQ(chown(casa.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path config = casa / "config" / "kalvero";

    const std::optional<std::string> visto = testing::RunAsUnprivilegedUser([&] {
      // The child's own environment: the test process keeps its own.
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      try {
        const std::string lido = caso.gravarELer();
        return testing::Texto(NomeArquivoIni()) + "\n" + lido;
      } catch (const std::exception& erro) {
        return std::string(erro.what());
      }
    });

    ASSERT_TRUE(visto.has_value());
    EXPECT_EQ(*visto, testing::Texto(config / "kalveroMonitorArgox.ini") + "\n" + caso.esperado);
  }
}

}  // namespace
}  // namespace kalvero
