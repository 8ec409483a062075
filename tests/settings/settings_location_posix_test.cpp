// Where the settings file lives on Linux: a portable copy keeps it beside itself, an installed
// program keeps it in the user's configuration folder.
#include "settings/settings_location_posix.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../unprivileged_user.h"
#include "settings/settings.h"
#include "tests/temp_folder.h"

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
  const testing::TempFolder pasta;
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
  const testing::TempFolder pasta;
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
    const testing::TempFolder pasta;
    const fs::path casa = pasta.path() / "casa";
    fs::create_directory(casa);
    ASSERT_EQ(chown(casa.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path config = casa / "config" / "kalvero";

    const std::optional<std::string> visto = testing::RunAsUnprivilegedUser([&] {
      // The child's own environment: the test process keeps its own.
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      try {
        const std::string lido = caso.gravarELer();
        return TextFromPath(NomeArquivoIni()) + "\n" + lido;
      } catch (const std::exception& erro) {
        return std::string(erro.what());
      }
    });

    ASSERT_TRUE(visto.has_value());
    EXPECT_EQ(*visto, TextFromPath(config / "kalveroMonitorArgox.ini") + "\n" + caso.esperado);
  }
}

struct ConfigFoldersCase {
  const char* xdgConfigDirs;
  std::vector<fs::path> expected;
};

TEST(SystemConfigFolders, TheAbsoluteEntriesInOrderElseEtcXdg) {
  const ConfigFoldersCase cases[] = {
      {nullptr, {"/etc/xdg"}},
      {"", {"/etc/xdg"}},
      {"/opt/kalvero/etc:/etc/xdg", {"/opt/kalvero/etc", "/etc/xdg"}},
      // Relative and empty entries are ignored, as the XDG base directory rules say.
      {"config::/srv/config:", {"/srv/config"}},
      {"relativa:outra", {"/etc/xdg"}},
  };
  for (const ConfigFoldersCase& c : cases) {
    EXPECT_EQ(SystemConfigFolders(c.xdgConfigDirs), c.expected)
        << (c.xdgConfigDirs ? c.xdgConfigDirs : "(unset)");
  }
}

// The user's file, and the machine's defaults in two configuration folders.
class MachineDefaultsTest : public ::testing::Test {
 protected:
  void Write(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  std::string Read(std::string_view key) {
    return ReadValueOrMachineDefault(userIni, {first, second}, kSecaoIni, key);
  }

  const testing::TempFolder pasta;
  const fs::path userIni = pasta / "home" / ".config" / "kalveroMonitorArgox.ini";
  const fs::path first = pasta / "first";
  const fs::path second = pasta / "second";
};

TEST_F(MachineDefaultsTest, TheUsersValueElseTheFirstFolderThatHasOne) {
  Write(second / "kalveroMonitorArgox.ini",
        "[IniSistema]\nPastaLeituraArquivo=/srv/segunda/\nPorta=LPT9:\n");
  // Without a file of the user's, the defaults; a folder without the file is passed over.
  EXPECT_EQ(Read(kChavePastaLeitura), "/srv/segunda/");

  // The first folder wins; a Windows-1252 file there reads too.
  Write(first / "kalveroMonitorArgox.ini",
        "[IniSistema]\r\nPastaLeituraArquivo=/srv/Expedi\xE7\xE3o/\r\nPorta=\r\n");
  EXPECT_EQ(Read(kChavePastaLeitura), "/srv/Expedição/");
  // An empty value is no value: the next folder's.
  EXPECT_EQ(Read(kChavePorta), "LPT9:");

  // The user's own choice wins over every default, key by key.
  Write(userIni, "[IniSistema]\nPastaLeituraArquivo=/home/operador/etiquetas/\n");
  EXPECT_EQ(Read(kChavePastaLeitura), "/home/operador/etiquetas/");
  EXPECT_EQ(Read(kChavePorta), "LPT9:");
  EXPECT_EQ(ReadValueOrMachineDefault(userIni, {}, kSecaoIni, kChavePorta), "");
}

// Storing a choice writes the user's file only: the defaults stay as the administrator left them.
TEST_F(MachineDefaultsTest, AChoiceGoesToTheUsersFile) {
  const std::string defaults = "[IniSistema]\nPastaLeituraArquivo=/srv/padrao/\nPorta=LPT9:\n";
  Write(first / "kalveroMonitorArgox.ini", defaults);
  fs::create_directories(userIni.parent_path());

  GravarPorta("127.0.0.1:9100", userIni);

  std::ifstream in(first / "kalveroMonitorArgox.ini", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            defaults);
  EXPECT_EQ(Read(kChavePorta), "127.0.0.1:9100");
  EXPECT_EQ(Read(kChavePastaLeitura), "/srv/padrao/");
}

}  // namespace
}  // namespace kalvero
