#include "monitor/dispatch_win.h"

#include <algorithm>

#include <windows.h>
#include <shellapi.h>

#include "monitor/print_command_win.h"
#include "support/handle_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

// ShellExecuteEx reports a started program with a value above this one.
constexpr INT_PTR kShellExecuteErrorLimit = 32;
// How long a stopped copy may take to go away; a process stuck in the port driver is left behind
// rather than holding the program.
constexpr DWORD kTerminateWaitMs = 5000;

// The command shell cannot copy from a path this long: its copy then fails while still ending
// with success.
constexpr std::size_t kShellPathLimit = MAX_PATH;

enum class WaitResult { Ended, TimedOut, EndGraceOver };

// Reasons of the outcomes, as the user reads them.
constexpr char kReasonPathTooLong[] =
    "o caminho da etiqueta é longo demais para o prompt de comando";
constexpr char kReasonUnsafePath[] =
    "o caminho da etiqueta tem %, ! ou \" que o prompt de comando interpretaria";
constexpr char kReasonNotStarted[] = "não foi possível iniciar o cmd.exe";
constexpr char kReasonNoProcess[] =
    "o cmd.exe foi iniciado sem um processo que se possa acompanhar";
constexpr char kReasonExitCodeUnknown[] = "não foi possível saber como o cmd.exe terminou";

std::string PortName(std::wstring_view device) {
  std::string port = Narrow(device);
  if (!port.empty() && port.back() == ':') port.pop_back();
  return port;
}

// The path as the command shell can take it: a path too long for it is replaced by its short
// (8.3) form where the file system has one; empty when neither fits.
std::wstring ShellPath(const std::filesystem::path& file) {
  std::wstring path = file.wstring();
  if (path.size() < kShellPathLimit) return path;
  std::wstring shortPath(path.size() + 1, L'\0');
  const DWORD length =
      GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (length == 0 || length >= shortPath.size() || length >= kShellPathLimit) return {};
  shortPath.resize(length);
  return shortPath;
}

// Waits for the process while the window events keep running. Once the program has been asked
// to end, the copy gets `endGrace` more to finish: a label on its way is still printed, a port
// that never answers does not keep the program from ending.
WaitResult WaitForCopy(HANDLE process, UiThread& ui, std::chrono::milliseconds timeout,
                       std::chrono::milliseconds endGrace) {
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  bool endSeen = false;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (ui.Terminated() && !endSeen) {
      endSeen = true;
      deadline = std::min(deadline, now + static_cast<ULONGLONG>(endGrace.count()));
    }
    if (now >= deadline) {
      // The deadline only stops a copy that is still running: one that ended while this thread
      // was held elsewhere (a modal dialog run from the events) is judged by its exit code.
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return WaitResult::Ended;
      return endSeen ? WaitResult::EndGraceOver : WaitResult::TimedOut;
    }
    const DWORD wait = MsgWaitForMultipleObjectsEx(1, &process, static_cast<DWORD>(deadline - now),
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (wait == WAIT_OBJECT_0) return WaitResult::Ended;
    if (wait == WAIT_OBJECT_0 + 1) {
      ui.ProcessMessages();
    } else if (wait == WAIT_FAILED) {
      return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                              : WaitResult::TimedOut;
    }
  }
}

}  // namespace

bool IsOpenForWriting(const std::filesystem::path& file) {
  // Sharing read access only: refused while any other program holds the file open for writing.
  FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return !handle && GetLastError() == ERROR_SHARING_VIOLATION;
}

bool CommandDispatcher::IsBeingWritten(const std::filesystem::path& file) {
  return IsOpenForWriting(file);
}

DispatchResult CommandDispatcher::Dispatch(const std::filesystem::path& file) {
  const std::wstring path = ShellPath(file);
  if (path.empty()) return {DispatchOutcome::Refused, kReasonPathTooLong};
  if (!IsSafeForCommandShell(path)) return {DispatchOutcome::Refused, kReasonUnsafePath};
  const std::wstring parameters = BuildCopyParameters(path, options_.port);
  const std::wstring verb(kShellVerb);

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.hwnd = nullptr;
  info.lpVerb = verb.c_str();
  info.lpFile = options_.program.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = nullptr;
  info.nShow = SW_HIDE;
  const BOOL started = ShellExecuteExW(&info);
  Handle process(info.hProcess);
  if (!started || reinterpret_cast<INT_PTR>(info.hInstApp) <= kShellExecuteErrorLimit) {
    return {DispatchOutcome::NotStarted, kReasonNotStarted};
  }
  // Started, but with no process to wait for: the outcome is unknown, so it is not a success.
  if (!process) return {DispatchOutcome::Failed, kReasonNoProcess};

  const WaitResult wait = WaitForCopy(process.get(), ui_, options_.copyTimeout, options_.endGrace);
  if (wait != WaitResult::Ended) {
    TerminateProcess(process.get(), ERROR_TIMEOUT);
    WaitForSingleObject(process.get(), kTerminateWaitMs);
    if (wait == WaitResult::EndGraceOver) {
      return {DispatchOutcome::Failed, "a porta " + PortName(options_.port) + " não terminou em " +
                                           DispatchDeadline::Seconds(options_.endGrace) +
                                           " depois do pedido para sair"};
    }
    return {DispatchOutcome::Failed, "a porta " + PortName(options_.port) + " não respondeu em " +
                                         DispatchDeadline::Seconds(options_.copyTimeout)};
  }
  DWORD exitCode = 1;
  if (!GetExitCodeProcess(process.get(), &exitCode)) {
    return {DispatchOutcome::Failed, kReasonExitCodeUnknown};
  }
  if (exitCode != 0) {
    return {DispatchOutcome::Failed, "cmd.exe terminou com código " + std::to_string(exitCode)};
  }
  return {DispatchOutcome::Printed, {}};
}

}  // namespace kalvero
