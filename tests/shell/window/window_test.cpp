// The Win32 shell around the program layer: the version line from the executable, the status
// label, the folder field and its buttons wired to the browser, the settings file and the file
// manager, hiding and closing, and a tick of the window timer running a pass. What the program
// decides is tested natively (tests/shell/program); here, that the window shows and forwards it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "monitor/label_job.h"
#include "program/version_text.h"
#include "settings/settings.h"
#include "window_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::FromUtf8;
using testing::Text;
using testing::Utf8;

const std::string kUnicodeFolderName = "Etiquetas ç ã 日本";

std::string RegionalSetting(LCTYPE setting) {
  wchar_t value[80] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, setting, value, 80);
  return length > 0 ? Narrow(std::wstring_view(value, static_cast<std::size_t>(length - 1))) : "";
}

// Gives `file` a last-write time that is `local` in the offset from UTC in force now.
void SetLocalWriteTime(const fs::path& file, const SYSTEMTIME& local) {
  FILETIME localTime, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
  ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
  const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &utc));
  CloseHandle(handle);
}

using VersionTest = testing::WindowTest;

TEST_F(VersionTest, ShowsTheFilesLastWriteTimeToTheMinuteWithTheUsersSeparators) {
  // 5 March 2024, 07:08:59.999 local time: the seconds are dropped, not rounded.
  SetLocalWriteTime(exe, SYSTEMTIME{2024, 3, 2, 5, 7, 8, 59, 999});
  const std::string date = RegionalSeparator(RegionalSetting(LOCALE_SDATE), '/');
  const std::string time = RegionalSeparator(RegionalSetting(LOCALE_STIME), ':');
  EXPECT_EQ(Text(Controls().lblVersao), "VERSÃO:");

  Form().Programa().FormCreate();

  EXPECT_EQ(Text(Controls().lblVersao),
            "Versão: 05" + date + "03" + date + "2024 07" + time + "08");
}

// Sets the user's date and time separators for the life of the object. Changing a separator
// also rewrites the matching format, so both are put back afterwards.
class RegionalSeparatorsScope {
 public:
  RegionalSeparatorsScope(const wchar_t* date, const wchar_t* time) {
    changed_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, date) &&
               SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, time);
  }
  ~RegionalSeparatorsScope() {
    for (const auto& [setting, value] : saved_) {
      SetLocaleInfoW(LOCALE_USER_DEFAULT, setting, value.c_str());
    }
    for (const auto& [setting, value] : saved_) {
      EXPECT_EQ(Widen(RegionalSetting(setting)), value) << "regional setting " << setting;
    }
  }
  bool Changed() const { return changed_; }

 private:
  static std::wstring Saved(LCTYPE setting) { return Widen(RegionalSetting(setting)); }
  // Separators first, then the formats they are part of.
  const std::vector<std::pair<LCTYPE, std::wstring>> saved_{
      {LOCALE_SDATE, Saved(LOCALE_SDATE)},
      {LOCALE_STIME, Saved(LOCALE_STIME)},
      {LOCALE_SSHORTDATE, Saved(LOCALE_SSHORTDATE)},
      {LOCALE_STIMEFORMAT, Saved(LOCALE_STIMEFORMAT)},
  };
  bool changed_ = false;
};

TEST_F(VersionTest, FollowsChangedRegionalSeparators) {
  const RegionalSeparatorsScope separators(L"-", L".");
  if (!separators.Changed() || RegionalSetting(LOCALE_SDATE) != "-" ||
      RegionalSetting(LOCALE_STIME) != ".") {
    GTEST_SKIP() << "the regional separators cannot be changed here";
  }
  SetLocalWriteTime(exe, SYSTEMTIME{2023, 12, 0, 31, 23, 59, 0, 0});

  Form().Programa().FormCreate();

  EXPECT_EQ(Text(Controls().lblVersao), "Versão: 31-12-2023 23.59");
}

TEST_F(VersionTest, AnUnreadableFileStillGivesAFilledLine) {
  fs::remove(exe);
  Form().Programa().FormCreate();
  EXPECT_EQ(Text(Controls().lblVersao), kVersionUnavailable);
}

using StatusLabelTest = testing::WindowTest;

TEST_F(StatusLabelTest, ShowsEachStatusSizedToItsTextWithTheLeftEdgeFixed) {
  const HWND label = Controls().lblSituacao;
  const RECT before = testing::BoundsInParent(label);
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {{sitMonitorando, "Monitorando"},
                        {sitImprimindo, "Imprimindo"},
                        {sitDormindo, "Dormindo"},
                        {0, "Dormindo"},
                        {4, "Dormindo"},
                        {-1, "Dormindo"}};
  LONG previousWidth = before.right - before.left;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Form().Programa().Situacao().AtualizarSituacao(c.code);
    // The status reaches the label through the loop, as from the pass's worker.
    loop.ProcessMessages();
    EXPECT_EQ(Text(label), c.text);
    const RECT bounds = testing::BoundsInParent(label);
    EXPECT_EQ(bounds.left, before.left);
    EXPECT_EQ(bounds.top, before.top);
    if (std::string(c.text) == "Monitorando") {
      EXPECT_GT(bounds.right - bounds.left, previousWidth);
    }
    previousWidth = bounds.right - bounds.left;
  }
  // Back to the shorter text: the label shrank again.
  Form().Programa().Situacao().AtualizarSituacao(sitMonitorando);
  loop.ProcessMessages();
  const LONG wide = testing::BoundsInParent(label).right;
  Form().Programa().Situacao().AtualizarSituacao(sitDormindo);
  loop.ProcessMessages();
  EXPECT_LT(testing::BoundsInParent(label).right, wide);
}

using FolderFieldTest = testing::WindowTest;

TEST_F(FolderFieldTest, StartsEmptyWithoutASettingsFileAndLoadsTheStoredFolder) {
  Form().Programa().FormCreate();
  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), "");

  const std::string stored = "C:\\Dados\\" + kUnicodeFolderName + "\\";
  GravarPastaMonitorada(stored, ini);
  Form().Programa().FormCreate();
  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), stored);
  EXPECT_EQ(Text(Controls().mskPastaLeituraArquivo), stored);
}

TEST_F(FolderFieldTest, TheBrowserOpensWithTheInstructionFlagsNoRootAndTheWindowAsOwner) {
  Click(Controls().spPastaMonitorArgox);

  ASSERT_EQ(browsed.size(), 1u);
  EXPECT_EQ(browsed[0].title, "Selecione a pasta de monitoramento");
  EXPECT_EQ(browsed[0].flags, 0x241u);
  EXPECT_EQ(browsed[0].flags,
            UINT{BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON});
  EXPECT_EQ(browsed[0].root, nullptr);
  EXPECT_EQ(browsed[0].owner, Handle());
}

TEST_F(FolderFieldTest, AConfirmedFolderGoesIntoTheFieldWithItsSeparatorAndIntoTheSettingsFile) {
  const fs::path chosen = temp.path() / FromUtf8(kUnicodeFolderName);
  fs::create_directories(chosen);
  answer = Utf8(chosen);

  Click(Controls().spPastaMonitorArgox);

  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), Utf8(chosen) + "\\");
  EXPECT_EQ(Text(Controls().mskPastaLeituraArquivo), Utf8(chosen) + "\\");
  EXPECT_EQ(LerPastaMonitorada(ini), Utf8(chosen) + "\\");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FolderFieldTest, AbrirPastaMonitoradaHandsAnExistingFolderToTheFileManager) {
  const fs::path folder = temp.path() / FromUtf8(kUnicodeFolderName);
  fs::create_directories(folder);
  Click(Controls().btnAbrirPastaSelecionada);
  EXPECT_TRUE(opened.empty()) << "no folder yet";

  LoadFolder(Utf8(folder) + "\\");
  Click(Controls().btnAbrirPastaSelecionada);

  EXPECT_EQ(opened, std::vector<std::string>{Utf8(folder) + "\\"});
  EXPECT_TRUE(errors.empty());
}

TEST_F(FolderFieldTest, AFailedWriteReachesTheErrorBoxAndTheFieldKeepsTheChoice) {
  // A folder where the settings file should be: no user can write that file.
  fs::create_directories(ini);
  answer = "C:\\nova";

  Click(Controls().spPastaMonitorArgox);

  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), "C:\\nova\\");
  ASSERT_EQ(errors.size(), 1u);
  // The message ends in its own full stop: the error box adds none.
  EXPECT_EQ(errors[0], "Não foi possível gravar as configurações em " + Utf8(ini) +
                           ": verifique se a pasta existe e se você tem permissão para gravar "
                           "nela.");
}

using WindowLifeTest = testing::WindowTest;

TEST_F(WindowLifeTest, MinimizarHidesTheWindow) {
  Form().Programa().TornarJanelaPrincipal();
  ShowWindow(Handle(), SW_SHOW);
  ASSERT_TRUE(IsWindowVisible(Handle()));
  Click(Controls().btnMinimizar);
  EXPECT_FALSE(IsWindowVisible(Handle()));
  EXPECT_NE(Handle(), nullptr);
  EXPECT_FALSE(loop.Terminated());
}

TEST_F(WindowLifeTest, ClosingAsksTheLoopToEndAndLeavesTheWindowToItsOwner) {
  const HWND window = Handle();
  SendMessageW(window, WM_CLOSE, 0, 0);
  // Closing may come in the middle of a tick: the window and its cycle stay until the loop has
  // returned and the owner lets the object go.
  EXPECT_TRUE(IsWindow(window));
  loop.ProcessMessages();
  EXPECT_TRUE(loop.Terminated());
  form.reset();
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLifeTest, AWindowDestroyedUnderItsObjectAsksTheLoopToEnd) {
  const HWND window = Handle();
  DestroyWindow(window);
  EXPECT_EQ(Handle(), nullptr);
  loop.ProcessMessages();
  EXPECT_TRUE(loop.Terminated());
  // What is left of the object after its window went does no harm.
  Form().Programa().Situacao().AtualizarSituacao(sitMonitorando);
  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), "");
}

TEST_F(WindowLifeTest, DestroyingTheObjectAsksNothingOfTheLoop) {
  const HWND window = Handle();
  form.reset();
  EXPECT_FALSE(IsWindow(window));
  loop.ProcessMessages();
  EXPECT_FALSE(loop.Terminated());
}

TEST_F(WindowLifeTest, TheMonitorTimerRunsFromTheStart) {
  EXPECT_TRUE(Form().TimerMonitorArgox().Enabled());
  EXPECT_EQ(Form().TimerMonitorArgox().Id(), kIdTimerMonitorArgox);
}

// A pass run by a tick takes the program's folder, the one the field shows. The copy program cannot
// be started here, so the label goes to "Erro\": proof enough that the pass found it, without a
// port.
class MonitorFieldTest : public testing::WindowTest {
 protected:
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = WindowTest::Options();
    options.printers.commandProgram = "C:\\nao-existe\\cmd.exe";
    return options;
  }
};

TEST_F(MonitorFieldTest, ATickLooksInTheMonitoredFolder) {
  const fs::path folder = temp.path() / FromUtf8(kUnicodeFolderName);
  fs::create_directories(folder);
  std::ofstream(folder / std::string(kLabelFileName), std::ios::binary) << "^XA^XZ";
  LoadFolder(Utf8(folder) + "\\");

  SendMessageW(Handle(), WM_TIMER, kIdTimerMonitorArgox, 0);
  Settle();

  EXPECT_TRUE(fs::exists(folder / "Erro" / std::string(kLabelFileName)));
  EXPECT_FALSE(fs::exists(folder / std::string(kLabelFileName)));
  EXPECT_EQ(Text(Controls().lblSituacao), "Dormindo");
  EXPECT_TRUE(Form().TimerMonitorArgox().Enabled());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero
