// The INI settings store of the shells, on a real file.
#include "program/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/doubles/fakes.h"
#include "monitor/folder.h"
#include "program/program.h"
#include "program_fakes.h"
#include "program_fixture.h"
#include "settings/settings.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;

TEST(IniSettingsStore, StoresAndLoadsTheFolderAndPortaAndReportsAFileItCannotWrite) {
  testing::TempFolder temp{u8"kalvero-store"};
  const fs::path ini = temp.path() / "kalveroMonitorArgox.ini";
  IniSettingsStore store(ini);
  EXPECT_EQ(store.LerPastaMonitorada(), "");

  const std::string folder = "/dados/Etiquetas ç 日本/";
  store.GravarPastaMonitorada(folder);
  EXPECT_EQ(store.LerPastaMonitorada(), folder);
  EXPECT_EQ(LerPastaMonitorada(ini), folder);

  // "Porta" beside it, as typed (a malformed one too: its meaning is not the store's business);
  // the folder stays.
  EXPECT_EQ(store.LerPorta(), "");
  const std::string porta = "\\\\servidor\\Argox Térmica, 100%";
  store.GravarPorta(porta);
  EXPECT_EQ(store.LerPorta(), porta);
  EXPECT_EQ(LerPorta(ini), porta);
  EXPECT_EQ(store.LerPastaMonitorada(), folder);

  // A folder where the file should be: nobody can write that file.
  const fs::path blocked = temp.path() / "bloqueado.ini";
  fs::create_directories(blocked);
  IniSettingsStore unwritable(blocked);
  try {
    unwritable.GravarPastaMonitorada(folder);
    ADD_FAILURE() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(std::string(error.what()), "Não foi possível gravar as configurações em " +
                                             TextFromPath(blocked) +
                                             ": verifique se a pasta existe e se você tem "
                                             "permissão para gravar nela.");
  }
}

// Settings files edited by hand: the program starts, shows what is stored and a tick runs.
TEST(IniSettingsStore, AHandEditedFileNeverStopsTheProgram) {
  std::string junk = "[IniSistema]\r\nPastaLeituraArquivo=";
  for (int i = 1; i < 256; ++i) {
    if (i != '\r' && i != '\n') junk += static_cast<char>(i);
  }
  junk += "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> expected;  // nothing: whatever the file gives, not empty
  };
  const Case cases[] = {
      {"no separator", "[IniSistema]\r\nPastaLeituraArquivo=C:\\sem separador\r\n",
       "C:\\sem separador"},
      {"missing folder", "[IniSistema]\r\nPastaLeituraArquivo=Q:\\nao\\existe\\\r\n",
       "Q:\\nao\\existe\\"},
      {"binary junk", junk, std::nullopt},
      {"100 KB line",
       "[IniSistema]\r\nPastaLeituraArquivo=" + std::string(100 * 1024, 'x') + "\r\n",
       std::string(kMaximoCaracteresValor, 'x')},
      {"no section", "PastaLeituraArquivo=C:\\x\\\r\n", ""},
      {"Porta of junk",
       "[IniSistema]\r\nPastaLeituraArquivo=C:\\x\\\r\nPorta=" + junk.substr(junk.find('=') + 1) +
           "Porta=" + std::string(100 * 1024, ':') + "\r\n",
       "C:\\x\\"},
      {"empty file", "", ""},
  };
  testing::TempFolder temp{u8"kalvero-store"};
  const fs::path ini = temp.path() / "kalveroMonitorArgox.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(ini, c.bytes);
    testing::EventLog log;
    testing::FakeLoop loop{log};
    testing::FakeTimer timer{log};
    testing::FakeWindow window{log};
    testing::FakeTray tray{log};
    testing::FakeDialogs dialogs{log};
    testing::FakeInstance instance{log};
    IniSettingsStore settings(ini);
    testing::FakeFileManager fileManager;
    testing::FakeExecutable executable;
    testing::FakePrinters printers{log};
    Program program(ProgramPorts{loop, timer, window, tray, dialogs, instance, settings,
                                 fileManager, executable, printers},
                    ProgramOptions{.statusPause = std::chrono::milliseconds(0)});

    program.Start();
    testing::Settle(program, loop);
    program.TimerMonitorArgoxTimer();
    testing::Settle(program, loop);

    if (c.expected) {
      EXPECT_EQ(window.folder, *c.expected);
    } else {
      EXPECT_EQ(window.folder, LerPastaMonitorada(ini));
      EXPECT_FALSE(window.folder.empty());
    }
    EXPECT_EQ(window.status, "Dormindo");
    EXPECT_FALSE(window.printTarget.empty());
    EXPECT_TRUE(dialogs.errors.empty());
  }
}

}  // namespace
}  // namespace kalvero
