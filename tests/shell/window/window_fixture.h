// A main window built for a test: its own settings file and version file in a fresh folder, the
// folder browser and the file manager replaced by recorders, the error box by a list.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/utf16_win.h"
#include "shell/UnPrincipal_win.h"
#include "shell/dialogs_win.h"
#include "shell/event_loop_win.h"
#include "temp_folder.h"

namespace kalvero::testing {

// No tick comes by itself during a test: the tests run ticks themselves.
inline constexpr std::chrono::milliseconds kNoTick{std::chrono::hours(1)};

inline std::string Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return Narrow(text);
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path FromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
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
  WindowTest() {
    SetErrorBoxHandler([this](const std::string& text) { errors.push_back(text); });
    std::ofstream(exe) << "not a program";
  }
  ~WindowTest() override {
    form.reset();
    SetErrorBoxHandler({});
  }

  virtual TfrmPrincipalOptions Options() {
    TfrmPrincipalOptions options;
    options.monitorInterval = kNoTick;
    options.statusPause = std::chrono::milliseconds(0);
    options.folderBrowser = [this](const FolderBrowserSettings& settings) {
      browsed.push_back(settings);
      return answer;
    };
    options.folderOpener = [this](const std::string& folder) { opened.push_back(folder); };
    options.settingsFile = ini;
    options.executable = exe;
    return options;
  }

  TfrmPrincipal& Form() {
    if (!form) form.emplace(loop, Options());
    return *form;
  }
  const TfrmPrincipalControls& Controls() { return Form().Controls(); }

  void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

  TempFolder temp{u8"kalvero-window"};
  std::filesystem::path ini = temp.path() / "kalveroMonitorArgox.ini";
  std::filesystem::path exe = temp.path() / "kalveroMonitorArgox.exe";
  EventLoop loop;
  std::vector<std::string> errors;
  std::vector<FolderBrowserSettings> browsed;
  std::optional<std::string> answer;
  std::vector<std::string> opened;
  std::optional<TfrmPrincipal> form;
};

}  // namespace kalvero::testing
