// kalvero_probe: looks at and drives a running program from outside, for end-to-end tests.
//
//   kalvero_probe <command> [--option value | --flag]...
//
// Each command prints what it saw on one or more lines and exits with 0 when it did its work or
// saw the state asked for, 1 when not (within --timeout milliseconds, default: look once), and 2
// for a usage error. Windows are top-level windows matched by --class and/or --title (exact,
// case-sensitive), optionally --pid, and only visible ones with --visible. Numbers may be decimal
// or 0x hexadecimal; message numbers may also be names such as WM_RBUTTONDOWN or WM_APP+1.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/utf16_win.h"

namespace {

using kalvero::Narrow;
using kalvero::Widen;

constexpr int kSuccess = 0;
constexpr int kNotReached = 1;
constexpr int kUsageError = 2;

// How often a waiting command looks again.
constexpr std::chrono::milliseconds kPollInterval{50};
// How long a sent message may take before the probe gives up on the receiver.
constexpr UINT kSendTimeoutMs = 5000;
// Longest window text the probe reads.
constexpr int kMaxText = 1024;
// The class of the window Windows shows an open menu in.
constexpr wchar_t kMenuWindowClass[] = L"#32768";
// The class of dialog boxes (message boxes and task dialogs among them).
constexpr wchar_t kDialogClass[] = L"#32770";
// The title of the standard warning dialog, the default target of press-ok.
constexpr char kWarningTitle[] = "Warning";
// The OK button's caption in standard dialogs.
constexpr wchar_t kOkCaption[] = L"OK";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --name value pairs and --flag switches of the command line (UTF-8).
class Options {
 public:
  Options(const std::vector<std::string>& args, const std::set<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i].rfind("--", 0) != 0) throw UsageError("unexpected argument " + args[i]);
      const std::string name = args[i].substr(2);
      if (flags.count(name)) {
        switches_.insert(name);
      } else if (i + 1 < args.size()) {
        values_[name] = args[++i];
      } else {
        throw UsageError("--" + name + " needs a value");
      }
    }
  }

  bool Has(const std::string& name) const {
    return values_.count(name) != 0 || switches_.count(name) != 0;
  }
  std::string Text(const std::string& name, const std::string& fallback = {}) const {
    const auto found = values_.find(name);
    return found == values_.end() ? fallback : found->second;
  }
  std::string Required(const std::string& name) const {
    if (!Has(name)) throw UsageError("--" + name + " is required");
    return Text(name);
  }
  unsigned long long Number(const std::string& name, unsigned long long fallback) const {
    return Has(name) ? ParseNumber(Text(name)) : fallback;
  }
  std::chrono::milliseconds Timeout() const {
    return std::chrono::milliseconds(Number("timeout", 0));
  }

  static unsigned long long ParseNumber(const std::string& text) {
    try {
      size_t used = 0;
      const unsigned long long value = std::stoull(text, &used, 0);
      if (used == text.size()) return value;
    } catch (const std::logic_error&) {
    }
    throw UsageError("not a number: " + text);
  }

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> switches_;
};

// Message names the tests use, so command lines stay readable.
struct NamedMessage {
  const char* name;
  UINT value;
};
constexpr NamedMessage kMessages[] = {
    {"WM_NULL", WM_NULL},
    {"WM_CLOSE", WM_CLOSE},
    {"WM_QUERYENDSESSION", WM_QUERYENDSESSION},
    {"WM_ENDSESSION", WM_ENDSESSION},
    {"WM_CANCELMODE", WM_CANCELMODE},
    {"WM_KEYDOWN", WM_KEYDOWN},
    {"WM_CHAR", WM_CHAR},
    {"WM_COMMAND", WM_COMMAND},
    {"WM_SYSCOMMAND", WM_SYSCOMMAND},
    {"WM_LBUTTONDOWN", WM_LBUTTONDOWN},
    {"WM_LBUTTONUP", WM_LBUTTONUP},
    {"WM_LBUTTONDBLCLK", WM_LBUTTONDBLCLK},
    {"WM_RBUTTONDOWN", WM_RBUTTONDOWN},
    {"WM_RBUTTONUP", WM_RBUTTONUP},
    {"WM_USER", WM_USER},
    {"WM_APP", WM_APP},
};

// A number, a message name, or a message name plus an offset ("WM_APP+1").
unsigned long long ParseValue(const std::string& text) {
  const size_t plus = text.find('+');
  const std::string base = text.substr(0, plus);
  const unsigned long long offset =
      plus == std::string::npos ? 0 : Options::ParseNumber(text.substr(plus + 1));
  for (const NamedMessage& message : kMessages) {
    if (base == message.name) return message.value + offset;
  }
  return Options::ParseNumber(base) + offset;
}

void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string HandleText(HWND window) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// The window's text, asked of the window itself (works across processes).
std::wstring TextOf(HWND window) {
  std::wstring text(kMaxText, L'\0');
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, kMaxText, reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) {
    return {};
  }
  text.resize(wcsnlen(text.c_str(), kMaxText));
  return text;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

struct WindowQuery {
  std::optional<std::wstring> className;
  std::optional<std::wstring> title;
  std::optional<DWORD> pid;
  bool visibleOnly = false;

  static WindowQuery From(const Options& options, const std::string& defaultTitle = {}) {
    WindowQuery query;
    if (options.Has("class")) query.className = Widen(options.Text("class"));
    if (options.Has("title")) {
      query.title = Widen(options.Text("title"));
    } else if (!defaultTitle.empty()) {
      query.title = Widen(defaultTitle);
    }
    if (options.Has("pid")) query.pid = static_cast<DWORD>(options.Number("pid", 0));
    query.visibleOnly = options.Has("visible");
    if (!query.className && !query.title) throw UsageError("--class or --title is required");
    return query;
  }

  bool Matches(HWND window) const {
    if (visibleOnly && !IsWindowVisible(window)) return false;
    if (className && ClassOf(window) != *className) return false;
    if (title) {
      wchar_t text[kMaxText] = {};
      GetWindowTextW(window, text, kMaxText);
      if (*title != text) return false;
    }
    if (pid) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner != *pid) return false;
    }
    return true;
  }

  std::vector<HWND> Find() const {
    std::vector<HWND> found;
    for (HWND window : TopLevelWindows()) {
      if (Matches(window)) found.push_back(window);
    }
    return found;
  }
};

// Looks until `probe` answers or the timeout has passed; returns its last answer.
template <typename Probe>
auto WaitFor(std::chrono::milliseconds timeout, Probe probe) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto answer = probe();
    if (answer || std::chrono::steady_clock::now() >= deadline) return answer;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The first matching window, a visible one if there is any.
HWND WaitForWindow(const WindowQuery& query, std::chrono::milliseconds timeout) {
  return WaitFor(timeout, [&]() -> HWND {
    const std::vector<HWND> found = query.Find();
    for (HWND window : found) {
      if (IsWindowVisible(window)) return window;
    }
    return found.empty() ? nullptr : found.front();
  });
}

// The state of the windows a query matches: "visible" when one of them is, "hidden" when they
// exist but none is visible, "absent" when there is none.
std::string WindowState(const WindowQuery& query, HWND* first) {
  const std::vector<HWND> found = query.Find();
  *first = found.empty() ? nullptr : found.front();
  for (HWND window : found) {
    if (IsWindowVisible(window)) {
      *first = window;
      return "visible";
    }
  }
  return found.empty() ? "absent" : "hidden";
}

int Find(const Options& options) {
  const WindowQuery query = WindowQuery::From(options);
  const std::string wanted = options.Text("state", "exists");
  if (wanted != "exists" && wanted != "visible" && wanted != "hidden" && wanted != "absent") {
    throw UsageError("--state is exists, visible, hidden or absent");
  }
  HWND window = nullptr;
  std::string state;
  const bool reached = WaitFor(options.Timeout(), [&] {
    state = WindowState(query, &window);
    return state == wanted || (wanted == "exists" && state != "absent");
  });
  Print(window ? state + " " + HandleText(window) : state);
  return reached ? kSuccess : kNotReached;
}

int Deliver(const Options& options, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowQuery query = WindowQuery::From(options);
  HWND window = WaitForWindow(query, options.Timeout());
  if (!window) {
    Print("absent");
    return kNotReached;
  }
  if (!options.Has("send")) {
    const bool posted = PostMessageW(window, message, wParam, lParam) != FALSE;
    Print(std::string(posted ? "posted " : "not posted ") + HandleText(window));
    return posted ? kSuccess : kNotReached;
  }
  DWORD_PTR result = 0;
  const bool sent = SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                                        kSendTimeoutMs, &result) != 0;
  Print(sent ? "sent " + HandleText(window) + " result " + std::to_string(result)
             : "not answered " + HandleText(window));
  return sent ? kSuccess : kNotReached;
}

int Command(const Options& options) {
  const auto id = static_cast<WORD>(Options::ParseNumber(options.Required("id")));
  return Deliver(options, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

int Message(const Options& options) {
  const auto message = static_cast<UINT>(ParseValue(options.Required("msg")));
  const auto wParam = static_cast<WPARAM>(ParseValue(options.Text("wparam", "0")));
  const auto lParam = static_cast<LPARAM>(ParseValue(options.Text("lparam", "0")));
  return Deliver(options, message, wParam, lParam);
}

// The window's caption, its place on the screen ("rect", left top right bottom), the id of a
// dialog's default button ("default"), then one line per child window: its class and its text.
void PrintTexts(HWND window) {
  Print("caption\t" + Narrow(TextOf(window)));
  RECT rect{};
  GetWindowRect(window, &rect);
  Print("rect\t" + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
        std::to_string(rect.right) + " " + std::to_string(rect.bottom));
  // Only dialogs understand the question; other windows may read the number differently.
  DWORD_PTR defaultId = 0;
  if (ClassOf(window) == kDialogClass &&
      SendMessageTimeoutW(window, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                          &defaultId) &&
      HIWORD(defaultId) == DC_HASDEFID) {
    Print("default\t" + std::to_string(LOWORD(defaultId)));
  }
  for (HWND child : ChildWindows(window)) {
    Print(Narrow(ClassOf(child)) + "\t" + Narrow(TextOf(child)));
  }
}

int Texts(const Options& options) {
  HWND window = WaitForWindow(WindowQuery::From(options), options.Timeout());
  if (!window) {
    Print("absent");
    return kNotReached;
  }
  PrintTexts(window);
  return kSuccess;
}

bool WaitUntilGone(HWND window, std::chrono::milliseconds timeout) {
  return WaitFor(timeout, [&] { return !IsWindow(window); });
}

// The button captioned "OK" among the dialog's children (an accelerator mark ignored).
HWND FindOkButton(HWND dialog) {
  for (HWND child : ChildWindows(dialog)) {
    std::wstring text = TextOf(child);
    std::erase(text, L'&');
    if (_wcsicmp(ClassOf(child).c_str(), WC_BUTTONW) == 0 && text == kOkCaption) return child;
  }
  return nullptr;
}

int PressOk(const Options& options) {
  HWND dialog = WaitForWindow(WindowQuery::From(options, kWarningTitle), options.Timeout());
  if (!dialog) {
    Print("absent");
    return kNotReached;
  }
  PrintTexts(dialog);
  if (HWND button = FindOkButton(dialog)) {
    // What the dialog hears when its OK button is clicked.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  } else {
    // A task dialog draws its buttons itself: ask it to click its OK button.
    PostMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
  }
  const bool gone = WaitUntilGone(dialog, options.Timeout());
  Print(gone ? "pressed OK" : "still open");
  return gone ? kSuccess : kNotReached;
}

int Close(const Options& options) {
  HWND window = WaitForWindow(WindowQuery::From(options), options.Timeout());
  if (!window) {
    Print("absent");
    return kNotReached;
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  const bool gone = WaitUntilGone(window, options.Timeout());
  Print(gone ? "closed" : "still open");
  return gone ? kSuccess : kNotReached;
}

HWND OpenMenuWindow() {
  HWND menu = nullptr;
  while ((menu = FindWindowExW(nullptr, menu, kMenuWindowClass, nullptr)) != nullptr) {
    if (IsWindowVisible(menu)) return menu;
  }
  return nullptr;
}

int Menu(const Options& options) {
  const std::string wanted = options.Text("state", "open");
  if (wanted != "open" && wanted != "closed") throw UsageError("--state is open or closed");
  HWND menu = nullptr;
  const bool reached = WaitFor(options.Timeout(), [&] {
    menu = OpenMenuWindow();
    return (menu != nullptr) == (wanted == "open");
  });
  Print(menu ? "open " + HandleText(menu) : "closed");
  return reached ? kSuccess : kNotReached;
}

int MenuKey(const Options& options) {
  const std::string key = options.Required("key");
  HWND menu = WaitFor(options.Timeout(), [] { return OpenMenuWindow(); });
  if (!menu) {
    Print("closed");
    return kNotReached;
  }
  if (key == "ESC") {
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  } else if (key == "ENTER") {
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  } else if (key.size() == 1) {
    // An item's keyboard letter, as typed.
    PostMessageW(menu, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key[0])), 0);
  } else {
    throw UsageError("--key is ESC, ENTER or one letter");
  }
  Print("pressed " + key + " in " + HandleText(menu));
  return kSuccess;
}

// Whether the notification area holds the icon (window, id): the shell accepts a change to an
// icon only when it has it, and a change that changes nothing leaves the icon as it is.
bool HasTrayIcon(HWND window, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

int Tray(const Options& options) {
  const WindowQuery query = options.Has("hwnd") ? WindowQuery{} : WindowQuery::From(options);
  const auto id = static_cast<UINT>(Options::ParseNumber(options.Required("id")));
  const std::string wanted = options.Text("state", "present");
  if (wanted != "present" && wanted != "absent") throw UsageError("--state is present or absent");
  HWND owner = nullptr;
  const bool reached = WaitFor(options.Timeout(), [&] {
    owner = nullptr;
    // A given handle is asked about even when its window has gone.
    const std::vector<HWND> candidates =
        options.Has("hwnd") ? std::vector<HWND>{reinterpret_cast<HWND>(static_cast<UINT_PTR>(
                                  Options::ParseNumber(options.Text("hwnd"))))}
                            : query.Find();
    for (HWND window : candidates) {
      if (HasTrayIcon(window, id)) owner = window;
    }
    return (owner != nullptr) == (wanted == "present");
  });
  Print(owner ? "present " + HandleText(owner) : "absent");
  return reached ? kSuccess : kNotReached;
}

int Cursor(const Options& options) {
  const int x = static_cast<int>(Options::ParseNumber(options.Required("x")));
  const int y = static_cast<int>(Options::ParseNumber(options.Required("y")));
  const bool moved = SetCursorPos(x, y) != FALSE;
  Print(moved ? "moved" : "not moved");
  return moved ? kSuccess : kNotReached;
}

// A mouse button pressed and released (twice for "double") where the pointer is put, as the
// user's hand would: the input goes to whatever window is there.
int Click(const Options& options) {
  const std::string button = options.Text("button", "left");
  DWORD down = MOUSEEVENTF_LEFTDOWN;
  DWORD up = MOUSEEVENTF_LEFTUP;
  int clicks = 1;
  if (button == "right") {
    down = MOUSEEVENTF_RIGHTDOWN;
    up = MOUSEEVENTF_RIGHTUP;
  } else if (button == "double") {
    clicks = 2;
  } else if (button != "left") {
    throw UsageError("--button is left, right or double");
  }
  if (!SetCursorPos(static_cast<int>(Options::ParseNumber(options.Required("x"))),
                    static_cast<int>(Options::ParseNumber(options.Required("y"))))) {
    Print("not moved");
    return kNotReached;
  }
  std::vector<INPUT> inputs;
  for (int i = 0; i < clicks; ++i) {
    for (DWORD flags : {down, up}) {
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = flags;
      inputs.push_back(input);
    }
  }
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Print(sent == inputs.size() ? "clicked " + button : "not clicked");
  return sent == inputs.size() ? kSuccess : kNotReached;
}

bool ProcessRuns(const std::wstring& exeName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    found = _wcsicmp(entry.szExeFile, exeName.c_str()) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

int WaitProcess(const Options& options) {
  bool ended = false;
  if (options.Has("pid")) {
    const auto pid = static_cast<DWORD>(options.Number("pid", 0));
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // A process that cannot be opened any more has ended.
    ended =
        !process || WaitForSingleObject(process, static_cast<DWORD>(options.Timeout().count())) ==
                        WAIT_OBJECT_0;
    if (process) CloseHandle(process);
  } else {
    const std::wstring name = Widen(options.Required("name"));
    ended = WaitFor(options.Timeout(), [&] { return !ProcessRuns(name); });
  }
  Print(ended ? "ended" : "running");
  return ended ? kSuccess : kNotReached;
}

struct CommandSpec {
  const char* name;
  const char* usage;
  std::set<std::string> flags;
  int (*run)(const Options&);
};

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {"find", "--class C --title T [--pid P] [--state exists|visible|hidden|absent]", {}, Find},
      {"command", "--class C --title T [--pid P] --id N [--send]: WM_COMMAND", {"send"}, Command},
      {"message",
       "--class C --title T [--pid P] --msg M [--wparam W] [--lparam L] [--send]",
       {"send"},
       Message},
      {"texts",
       "--class C --title T [--pid P]: caption, place, default button, children",
       {},
       Texts},
      {"press-ok", "[--title Warning] [--class C] [--pid P]: texts, then OK", {}, PressOk},
      {"close", "--class C --title T [--pid P]: WM_CLOSE, then wait until gone", {}, Close},
      {"menu", "[--state open|closed]: an open pop-up menu", {}, Menu},
      {"menu-key", "--key ESC|ENTER|<letter>: a key in the open menu", {}, MenuKey},
      {"tray",
       "--class C --title T [--pid P] | --hwnd H, --id N [--state present|absent]",
       {},
       Tray},
      {"cursor", "--x X --y Y: moves the mouse pointer", {}, Cursor},
      {"click", "--x X --y Y [--button left|right|double]: a click there", {}, Click},
      {"wait-process", "--name X.exe | --pid P: until it has ended", {}, WaitProcess},
  };
  return commands;
}

int Usage(const std::string& problem) {
  std::fputs(("kalvero_probe: " + problem +
              "\nusage: kalvero_probe <command> [options] "
              "[--timeout ms]\n")
                 .c_str(),
             stderr);
  for (const CommandSpec& command : Commands()) {
    std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
  }
  return kUsageError;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage("no command");
  const std::string name = Narrow(argv[1]);
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) args.push_back(Narrow(argv[i]));
  for (const CommandSpec& command : Commands()) {
    if (name != command.name) continue;
    std::set<std::string> flags = command.flags;
    flags.insert("visible");
    try {
      return command.run(Options(args, flags));
    } catch (const UsageError& error) {
      return Usage(error.what());
    }
  }
  return Usage("unknown command " + name);
}
