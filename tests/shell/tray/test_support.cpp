/*
 * Runs helper programs with their output captured, answers menus opened on the calling thread,
 * counts the messages a window receives and locates items on the desktop. A child's standard
 * output goes through a pipe that Finish drains, and Lines and HasLine then search the text. The
 * menu watch works from a thread timer, so it acts only while its own thread dispatches messages,
 * as an open menu's loop does; a thread-local pointer leads the timer back to the watch.
 * Screenshots are requested from another process through a file whose removal is the answer.
 */
#include "tests/shell/tray/test_support.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/path_text.h"
#include "support/utf16_win.h"

namespace kalvero::test {

namespace {

// Where xvfb-wine.sh tells the program to write its screenshot requests.
constexpr wchar_t kScreenshotRequestVariable[] = L"KALVERO_SCREENSHOT_REQUEST";
constexpr wchar_t kFakeMainWindowClass[] = L"kalveroTestMainWindow";

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  // TRUE keeps the enumeration going, so the list receives every window it offers.
  return TRUE;
}

std::wstring QuoteArgument(const std::string& argument) {
  return L"\"" + Widen(argument) + L"\"";
}

}  // namespace

std::filesystem::path TestProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that doesn't fit is cut and the returned length equals the buffer size, so only a
    // smaller length means the whole path was read. The buffer grows from 260 to 520, then 1040
    // characters, and so on.
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

std::filesystem::path ProbePath() {
  return (TestProgramFolder() / PathFromText(KALVERO_PROBE_RELATIVE_PATH)).lexically_normal();
}

// The process id separates test programs running at the same time, and the counter separates calls
// within one. The counter is shared by all stems: in process 4321 the first two calls could give
// "a-4321-1" and "b-4321-2".
std::string UniqueName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return stem + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  output_.reset(readEnd);
  // Closes this process's copy of the write end when the constructor leaves, also by an exception.
  // If it stayed open, Finish would never see the end of the output.
  const Handle childEnd(writeEnd);
  // The pipe was created with both ends inheritable, but the child needs only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  for (const std::string& argument : arguments) commandLine += L" " + QuoteArgument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, hence the modifiable buffer. With no separate
  // program name it takes the program from the first quoted part, and inheritance must be on for
  // the child to receive the pipe.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    throw std::runtime_error("Cannot start " + Narrow(commandLine));
  }
  CloseHandle(started.hThread);
  process_.reset(started.hProcess);
  id_ = started.dwProcessId;
}

ProcessResult ChildProcess::Finish() {
  ProcessResult result;
  char buffer[4096];
  DWORD read = 0;
  // The output is read to its end before waiting for the exit. A child that writes more than the
  // pipe holds would otherwise block on its write and never finish. The loop ends when the last
  // write end is closed.
  while (ReadFile(output_.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    result.output.append(buffer, read);
  }
  WaitForSingleObject(process_.get(), INFINITE);
  GetExitCodeProcess(process_.get(), &result.exitCode);
  return result;
}

// Accepts both line endings: "a\r\nb\n" gives "a" and "b". A final line break adds no empty line,
// but blank lines in between are kept.
std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool HasLine(const std::string& output, const std::string& wanted) {
  return HasLine(Lines(output), wanted);
}

ChildProcess StartProbe(const std::vector<std::string>& arguments) {
  return ChildProcess(ProbePath(), arguments);
}

ProcessResult RunProbe(const std::vector<std::string>& arguments) {
  return StartProbe(arguments).Finish();
}

HWND OpenMenuOfThisThread() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // Hidden menu windows are passed over, so a menu counts only while it is on screen.
    if (std::wstring_view(name) == kMenuWindowClass && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

namespace {
// The watch whose timer is running on this thread (timer procedures get no context pointer).
thread_local MenuWatch* activeWatch = nullptr;
}  // namespace

MenuWatch::MenuWatch(std::function<void(HWND menu)> onMenu) : onMenu_(std::move(onMenu)) {
  if (!onMenu_) onMenu_ = &MenuWatch::CloseWithEscape;
  // Set before the timer starts, so that the first tick finds its watch. There is one pointer per
  // thread, so a thread can have only one watch at a time.
  activeWatch = this;
  // Without a window, SetTimer ignores the id passed in and returns a new one, which the
  // destructor needs to stop the timer.
  timer_ = SetTimer(nullptr, 0, static_cast<UINT>(kPollInterval.count()), &MenuWatch::Tick);
}

MenuWatch::~MenuWatch() {
  KillTimer(nullptr, timer_);
  activeWatch = nullptr;
}

void MenuWatch::CloseWithEscape(HWND menu) {
  // Posted rather than sent, so the key waits in the queue for the menu's own message loop and the
  // tick can return first.
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
}

void CALLBACK MenuWatch::Tick(HWND, UINT, UINT_PTR, DWORD) {
  MenuWatch* watch = activeWatch;
  if (!watch) return;
  HWND menu = OpenMenuOfThisThread();
  if (!menu) {
    // Forgetting the handle once no menu is open lets the next opening be answered even if it gets
    // the same window handle.
    watch->handled_ = nullptr;
    return;
  }
  // One answer per opening: the menu needs a moment to react to it.
  if (menu == watch->handled_) return;
  // Recorded before the callback runs: if the callback dispatches messages, another tick may
  // arrive and must not answer the same menu again.
  watch->handled_ = menu;
  ++watch->menusSeen_;
  watch->onMenu_(menu);
}

// Handles what is already queued and returns without waiting for more.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

FakeMainWindow::FakeMainWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &FakeMainWindow::Proc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kFakeMainWindowClass;
  // For a second window in the same process this fails because the class already exists. The
  // result isn't needed, as the existing class has the same procedure.
  RegisterClassExW(&windowClass);
  window_.reset(CreateWindowExW(0, kFakeMainWindowClass, L"main", WS_OVERLAPPEDWINDOW, 10, 10, 300,
                                200, nullptr, nullptr, instance, this));
}

LRESULT CALLBACK FakeMainWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  // Messages that arrive before WM_NCCREATE find no object yet and aren't counted, but they still
  // get the default handling.
  auto* self = reinterpret_cast<FakeMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) ++self->received_[message];
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RequestScreenshot(const std::string& name) {
  wchar_t request[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(kScreenshotRequestVariable, request, MAX_PATH)) return false;
  const std::filesystem::path path(request);
  // The temporary stream closes at the end of this statement, so the name is fully written before
  // the wait begins. False means that no request path is set or that the file was still there when
  // the time ran out.
  std::ofstream(path) << name;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

namespace {
// Wine's taskbar draws a border of this many pixels around each icon.
constexpr int kWineIconBorder = 2;
}  // namespace

// Wine's taskbar does not answer Shell_NotifyIconGetRect; it lays the icons out from its right
// end, and in these tests ours is the only one (each run has a desktop, and so a taskbar, of its
// own).
namespace {
BOOL CALLBACK FindTree(HWND child, LPARAM found) {
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (std::wstring(name) != WC_TREEVIEWW) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}
}  // namespace

std::wstring FolderBrowserSelection(HWND browser) {
  // Any level down: the new-style browser keeps its tree inside a control of its own.
  HWND tree = nullptr;
  EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
  // The result is empty when there is no tree, no selected item or no readable text.
  if (!tree) return {};
  wchar_t text[MAX_PATH] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetSelection(tree);
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  if (!item.hItem || !TreeView_GetItem(tree, &item)) return {};
  return text;
}

POINT IconCentre(HWND window, UINT id) {
  NOTIFYICONIDENTIFIER icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = id;
  RECT rect{};
  if (SUCCEEDED(Shell_NotifyIconGetRect(&icon, &rect))) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  GetWindowRect(FindWindowW(kShellTrayClass, nullptr), &rect);
  // With a taskbar ending at 1024 and small icons 16 wide, x is 1024 - 8 - 2 = 1014.
  return {rect.right - GetSystemMetrics(SM_CXSMICON) / 2 - kWineIconBorder,
          (rect.top + rect.bottom) / 2};
}

}  // namespace kalvero::test
