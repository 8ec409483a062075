// The Win32 shell built for a test: its own settings file and version file in a fresh folder, the
// folder browser and the file manager replaced by recorders, the error box by a list, a guard
// that lets every copy run and a notification area that takes every icon.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/path_text.h"
#include "support/utf16_win.h"
#include "tests/doubles/fakes.h"
#include "tests/patience.h"
#include "tests/temp_folder.h"
#include "win/dialogs_win.h"
#include "win/event_loop_win.h"
#include "win/program_win.h"

namespace kalvero::testing {

// No tick comes by itself during a test: the tests run ticks themselves.
inline constexpr std::chrono::milliseconds kNoTick{std::chrono::hours(1)};

inline std::string Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return Narrow(text);
}

inline BOOL CALLBACK MatchVisibleDialog(HWND window, LPARAM dialog) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (!IsWindowVisible(window) || std::wstring(name) != L"#32770") return TRUE;
  *reinterpret_cast<HWND*>(dialog) = window;
  return FALSE;
}

// The dialog box this thread shows (a modal dialog's window, class "#32770"); null when none is
// visible.
inline HWND VisibleDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), MatchVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A cell of a report-style list.
inline std::string ItemText(HWND list, int row, int column) {
  wchar_t text[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return Narrow(text);
}

inline std::string Utf8(const std::filesystem::path& path) {
  return TextFromPath(path);
}

inline std::filesystem::path FromUtf8(const std::string& text) {
  return PathFromText(text);
}

// `window`'s bounds in its parent's client coordinates.
inline RECT BoundsInParent(HWND window) {
  RECT bounds;
  GetWindowRect(window, &bounds);
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { std::ofstream(exe) << "not a program"; }
  ~WindowTest() override { form.reset(); }

  virtual Win32ProgramOptions Options() {
    Win32ProgramOptions options;
    options.monitorInterval = kNoTick;
    options.statusPause = std::chrono::milliseconds(0);
    options.folderBrowser = [this](const FolderBrowserSettings& settings) {
      browsed.push_back(settings);
      return answer;
    };
    options.folderOpener = [this](const std::string& folder) { opened.push_back(folder); };
    options.settingsFile = ini;
    options.executable = exe;
    options.errorBox = [this](const std::string& text) { errors.push_back(text); };
    options.jaEstaEmExecucao = [] { return false; };
    options.trayNotify = [](DWORD, const NOTIFYICONDATAW&) { return true; };
    // The window's tests write nothing into the machine's event log.
    options.systemLog = nullptr;
    return options;
  }

  Win32Program& Form() {
    if (!form) form.emplace(loop, Options());
    return *form;
  }
  HWND Handle() { return Form().Janela().Handle(); }
  const TfrmPrincipalControls& Controls() { return Form().Janela().Controls(); }

  // Stores `folder` in the settings file and runs the creation handler, which loads it.
  void LoadFolder(const std::string& folder) {
    GravarPastaMonitorada(folder, ini);
    Form().Programa().FormCreate();
  }

  void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

  // Runs the window's events until `done` or the window patience runs out.
  template <typename Done>
  bool RunUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + kWindowPatience;
    while (!done() && std::chrono::steady_clock::now() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      loop.ProcessMessages();
    }
    return done();
  }

  // Runs the window's events until the program is at rest: the passes it was asked for have
  // ended on their worker and what they posted was shown.
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Form().Programa().Settled() && std::chrono::steady_clock::now() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      loop.ProcessMessages();
    }
    loop.ProcessMessages();
  }

  TempFolder temp{u8"kalvero-window"};
  std::filesystem::path ini = temp.path() / "kalveroMonitorArgox.ini";
  std::filesystem::path exe = temp.path() / "kalveroMonitorArgox.exe";
  EventLoop loop;
  std::vector<std::string> errors;
  std::vector<FolderBrowserSettings> browsed;
  std::optional<std::string> answer;
  std::vector<std::string> opened;
  std::optional<Win32Program> form;
};

}  // namespace kalvero::testing
