// Helpers of the tray, instance and warning tests: child processes (the probe tool and the
// instance helper), a watch over pop-up menus opened by the thread, screenshots under Xvfb.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/handle_win.h"
#include "tests/doubles/ui_thread.h"
#include "tests/patience.h"

namespace kalvero::test {

// How often the helpers look again while they wait for something.
inline constexpr std::chrono::milliseconds kPollInterval{50};
using testing::kPatience;
// The window class Windows shows pop-up menus in.
inline constexpr wchar_t kMenuWindowClass[] = L"#32768";

// The folder of the running test program.
std::filesystem::path TestProgramFolder();
// The probe tool of the same build.
std::filesystem::path ProbePath();
// A name no other test run uses at the same time (mutexes, events).
std::string UniqueName(const std::string& stem);

struct ProcessResult {
  DWORD exitCode = 0;
  std::string output;  // standard output, UTF-8
};

// A program started with its standard output captured; Finish() waits for its end.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  ChildProcess(ChildProcess&&) = default;
  ProcessResult Finish();
  DWORD Id() const { return id_; }

 private:
  Handle process_;
  Handle output_;
  DWORD id_ = 0;
};

// The lines of a program's output, without line ends.
std::vector<std::string> Lines(const std::string& output);
bool HasLine(const std::vector<std::string>& lines, const std::string& wanted);
bool HasLine(const std::string& output, const std::string& wanted);

// Runs the probe tool with these arguments and waits for it.
ProcessResult RunProbe(const std::vector<std::string>& arguments);
ChildProcess StartProbe(const std::vector<std::string>& arguments);

// The visible pop-up menu window of this thread, or null.
HWND OpenMenuOfThisThread();

// While it lives, a thread timer looks for a pop-up menu opened by this thread (menus run their
// own modal loop, which still dispatches the timer) and hands it to `onMenu` once per opening;
// `onMenu` must close the menu. Without a handler the menu is closed with Escape.
class MenuWatch {
 public:
  explicit MenuWatch(std::function<void(HWND menu)> onMenu = {});
  ~MenuWatch();
  MenuWatch(const MenuWatch&) = delete;
  MenuWatch& operator=(const MenuWatch&) = delete;

  int MenusSeen() const { return menusSeen_; }
  static void CloseWithEscape(HWND menu);

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

  std::function<void(HWND)> onMenu_;
  UINT_PTR timer_ = 0;
  HWND handled_ = nullptr;
  int menusSeen_ = 0;
};

// Handles the window events waiting in this thread's queue. The tray tests' event loop is the
// shared fake doing this when it runs the waiting events: testing::FakeUiThread{PumpMessages}.
void PumpMessages();

// A hidden top-level window standing in for the program's main window; counts the messages it
// gets.
class FakeMainWindow {
 public:
  FakeMainWindow();
  HWND Handle() const { return window_.get(); }
  int Received(UINT message) const {
    const auto found = received_.find(message);
    return found == received_.end() ? 0 : found->second;
  }

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  std::map<UINT, int> received_;
  WindowHandle window_;
};

// The folder tree's selected item in the shell's folder browser, as the tree shows it; empty when
// nothing is selected (yet).
std::wstring FolderBrowserSelection(HWND browser);

// The class of the taskbar window that holds the notification area.
inline constexpr wchar_t kShellTrayClass[] = L"Shell_TrayWnd";

// Where the notification-area icon (window, id) is on the screen, for real mouse clicks.
POINT IconCentre(HWND window, UINT id);

// Under xvfb-wine.sh --screenshot-dir: asks the script for a screenshot of the screen as it is
// now, saved as NAME.png, and waits until it is taken. False when no screenshots were asked for.
bool RequestScreenshot(const std::string& name);

}  // namespace kalvero::test
