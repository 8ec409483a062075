// What the main window does: the version line, the status label, the folder field with its
// folder browser and settings file, opening the folder, hiding and closing, and a monitor pass
// that takes its folder from the field.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "monitor/label_job.h"
#include "settings/settings.h"
#include "shell/version_text.h"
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

  Form().MostrarVersao();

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

  Form().MostrarVersao();

  EXPECT_EQ(Text(Controls().lblVersao), "Versão: 31-12-2023 23.59");
}

TEST_F(VersionTest, AnUnreadableFileStillGivesAFilledLine) {
  fs::remove(exe);
  Form().MostrarVersao();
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
    Form().Situacao().AtualizarSituacao(c.code);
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
  Form().Situacao().AtualizarSituacao(sitMonitorando);
  const LONG wide = testing::BoundsInParent(label).right;
  Form().Situacao().AtualizarSituacao(sitDormindo);
  EXPECT_LT(testing::BoundsInParent(label).right, wide);
}

using FolderFieldTest = testing::WindowTest;

TEST_F(FolderFieldTest, StartsEmptyWithoutASettingsFileAndLoadsTheStoredFolder) {
  Form().CarregarPastaMonitorada();
  EXPECT_EQ(Form().PastaLeituraArquivo(), "");

  const std::string stored = "C:\\Dados\\" + kUnicodeFolderName + "\\";
  GravarPastaMonitorada(stored, ini);
  Form().CarregarPastaMonitorada();
  EXPECT_EQ(Form().PastaLeituraArquivo(), stored);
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
  EXPECT_EQ(browsed[0].owner, Form().Handle());
}

TEST_F(FolderFieldTest, OnlyAnExistingFolderIsPreselected) {
  const fs::path existing = temp.path() / FromUtf8(kUnicodeFolderName);
  const fs::path deleted = temp.path() / "apagada";
  fs::create_directories(existing);
  fs::create_directories(deleted);
  fs::remove(deleted);
  struct Case {
    const char* name;
    std::string field;
    std::string preselected;
  };
  const Case cases[] = {
      {"empty field", "", ""},
      {"deleted folder", Utf8(deleted) + "\\", ""},
      {"a file", Utf8(exe), ""},
      {"existing folder", Utf8(existing) + "\\", Utf8(existing) + "\\"},
      {"existing folder without separator", Utf8(existing), Utf8(existing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindowTextW(Controls().mskPastaLeituraArquivo, Widen(c.field).c_str());
    browsed.clear();
    Form().SelecionarPastaMonitorada();
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0].initialSelection, c.preselected);
  }
}

TEST_F(FolderFieldTest, AConfirmedFolderGoesIntoTheFieldWithItsSeparatorAndIntoTheSettingsFile) {
  const fs::path chosen = temp.path() / FromUtf8(kUnicodeFolderName);
  fs::create_directories(chosen);
  answer = Utf8(chosen);

  Click(Controls().spPastaMonitorArgox);

  EXPECT_EQ(Form().PastaLeituraArquivo(), Utf8(chosen) + "\\");
  EXPECT_EQ(LerPastaMonitorada(ini), Utf8(chosen) + "\\");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FolderFieldTest, ConfirmingTheFolderAlreadyShownWritesTheFileAgain) {
  const fs::path chosen = temp.path() / "Etiquetas";
  fs::create_directories(chosen);
  answer = Utf8(chosen);
  Click(Controls().spPastaMonitorArgox);
  ASSERT_EQ(Form().PastaLeituraArquivo(), Utf8(chosen) + "\\");
  fs::remove(ini);

  Click(Controls().spPastaMonitorArgox);

  EXPECT_EQ(browsed.back().initialSelection, Utf8(chosen) + "\\");
  EXPECT_EQ(LerPastaMonitorada(ini), Utf8(chosen) + "\\");
}

TEST_F(FolderFieldTest, ADriveRootKeepsItsOneSeparator) {
  answer = "C:\\";
  Click(Controls().spPastaMonitorArgox);
  EXPECT_EQ(Form().PastaLeituraArquivo(), "C:\\");
  EXPECT_EQ(LerPastaMonitorada(ini), "C:\\");
}

TEST_F(FolderFieldTest, CancellingChangesNothingAndWritesNothing) {
  SetWindowTextW(Controls().mskPastaLeituraArquivo, L"C:\\antes\\");
  answer.reset();

  Click(Controls().spPastaMonitorArgox);

  EXPECT_EQ(browsed.size(), 1u);
  EXPECT_EQ(Form().PastaLeituraArquivo(), "C:\\antes\\");
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_TRUE(errors.empty());
}

TEST_F(FolderFieldTest, AFailedWriteReachesTheErrorBoxAndTheFieldKeepsTheChoice) {
  // A folder where the settings file should be: no user can write that file.
  fs::create_directories(ini);
  answer = "C:\\nova";

  Click(Controls().spPastaMonitorArgox);

  EXPECT_EQ(Form().PastaLeituraArquivo(), "C:\\nova\\");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Unable to write to " + Utf8(ini) + ".");
}

TEST_F(FolderFieldTest, OnlyAnExistingFolderIsHandedToTheFileManager) {
  const fs::path folder = temp.path() / FromUtf8(kUnicodeFolderName);
  fs::create_directories(folder);
  const fs::path program = temp.path() / "programa.exe";
  std::ofstream(program) << "MZ";
  struct Case {
    const char* name;
    std::string field;
    bool opened;
  };
  const Case cases[] = {
      {"existing folder", Utf8(folder) + "\\", true},
      {"existing folder without separator", Utf8(folder), true},
      {"empty field", "", false},
      {"missing folder", Utf8(temp.path() / "sumiu") + "\\", false},
      {"a program", Utf8(program), false},
      {"a program with a separator", Utf8(program) + "\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindowTextW(Controls().mskPastaLeituraArquivo, Widen(c.field).c_str());
    opened.clear();
    Click(Controls().btnAbrirPastaSelecionada);
    if (c.opened) {
      EXPECT_EQ(opened, std::vector<std::string>{c.field});
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
  EXPECT_TRUE(errors.empty());
}

using WindowLifeTest = testing::WindowTest;

TEST_F(WindowLifeTest, MinimizarHidesTheWindow) {
  Form().TornarJanelaPrincipal();
  ShowWindow(Form().Handle(), SW_SHOW);
  ASSERT_TRUE(IsWindowVisible(Form().Handle()));
  Click(Controls().btnMinimizar);
  EXPECT_FALSE(IsWindowVisible(Form().Handle()));
  EXPECT_NE(Form().Handle(), nullptr);
  EXPECT_FALSE(loop.Terminated());
}

TEST_F(WindowLifeTest, ClosingAsksTheLoopToEndAndLeavesTheWindowToItsOwner) {
  const HWND window = Form().Handle();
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
  const HWND window = Form().Handle();
  DestroyWindow(window);
  EXPECT_EQ(Form().Handle(), nullptr);
  loop.ProcessMessages();
  EXPECT_TRUE(loop.Terminated());
  // What is left of the object after its window went does no harm.
  Form().Situacao().AtualizarSituacao(sitMonitorando);
  EXPECT_EQ(Form().PastaLeituraArquivo(), "");
}

TEST_F(WindowLifeTest, DestroyingTheObjectAsksNothingOfTheLoop) {
  const HWND window = Form().Handle();
  form.reset();
  EXPECT_FALSE(IsWindow(window));
  loop.ProcessMessages();
  EXPECT_FALSE(loop.Terminated());
}

TEST_F(WindowLifeTest, TheMonitorTimerRunsFromTheStart) {
  EXPECT_TRUE(Form().TimerMonitorArgox().Enabled());
  EXPECT_EQ(Form().TimerMonitorArgox().Id(), kIdTimerMonitorArgox);
}

// A pass run by a tick takes its folder from the field. The copy program cannot be started
// here, so the label goes to "Erro\": proof enough that the pass found it, without a port.
class MonitorFieldTest : public testing::WindowTest {
 protected:
  TfrmPrincipalOptions Options() override {
    TfrmPrincipalOptions options = WindowTest::Options();
    options.dispatcher.program = L"C:\\nao-existe\\cmd.exe";
    return options;
  }
};

TEST_F(MonitorFieldTest, ATickLooksInTheFolderOfTheField) {
  const fs::path folder = temp.path() / FromUtf8(kUnicodeFolderName);
  fs::create_directories(folder);
  std::ofstream(folder / std::string(kLabelFileName), std::ios::binary) << "^XA^XZ";
  SetWindowTextW(Controls().mskPastaLeituraArquivo, Widen(Utf8(folder) + "\\").c_str());

  SendMessageW(Form().Handle(), WM_TIMER, kIdTimerMonitorArgox, 0);

  EXPECT_TRUE(fs::exists(folder / "Erro" / std::string(kLabelFileName)));
  EXPECT_FALSE(fs::exists(folder / std::string(kLabelFileName)));
  EXPECT_EQ(Text(Controls().lblSituacao), "Dormindo");
  EXPECT_TRUE(Form().TimerMonitorArgox().Enabled());
  EXPECT_TRUE(errors.empty());
}

// Settings files edited by hand: the window starts, shows what is stored and a tick runs.
struct BadInputCase {
  const char* name;
  std::string bytes;     // the whole file
  std::string expected;  // what the field shows; a single "*" means: whatever the file gives
};

std::vector<BadInputCase> BadInputs() {
  std::string junk = "[IniSistema]\r\nPastaLeituraArquivo=";
  for (int i = 1; i < 256; ++i) {
    if (i != '\r' && i != '\n') junk += static_cast<char>(i);
  }
  junk += "\r\n";
  return {
      {"no separator", "[IniSistema]\r\nPastaLeituraArquivo=C:\\sem separador\r\n",
       "C:\\sem separador"},
      {"spaces inside", "[IniSistema]\r\nPastaLeituraArquivo=C:\\com  espacos \\pasta\\\r\n",
       "C:\\com  espacos \\pasta\\"},
      {"missing folder", "[IniSistema]\r\nPastaLeituraArquivo=Q:\\nao\\existe\\\r\n",
       "Q:\\nao\\existe\\"},
      {"binary junk", junk, "*"},
      {"100 KB line",
       "[IniSistema]\r\nPastaLeituraArquivo=" + std::string(100 * 1024, 'x') + "\r\n",
       std::string(2047, 'x')},
      {"no section", "PastaLeituraArquivo=C:\\x\\\r\n", ""},
      {"empty file", "", ""},
  };
}

TEST_F(WindowLifeTest, AHandEditedSettingsFileNeverStopsTheWindow) {
  for (const BadInputCase& c : BadInputs()) {
    SCOPED_TRACE(c.name);
    form.reset();
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << c.bytes;

    Form().CarregarPastaMonitorada();

    const std::string field = Form().PastaLeituraArquivo();
    if (c.expected == "*") {
      EXPECT_EQ(field, LerPastaMonitorada(ini));
      EXPECT_FALSE(field.empty());
    } else {
      EXPECT_EQ(field, c.expected);
    }
    SendMessageW(Form().Handle(), WM_TIMER, kIdTimerMonitorArgox, 0);
    EXPECT_EQ(Text(Controls().lblSituacao), "Dormindo");
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero
