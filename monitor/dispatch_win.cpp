#include "monitor/dispatch_win.h"

#include <algorithm>

#include <windows.h>
#include <shellapi.h>

#include "monitor/print_command_win.h"
#include "monitor/stop_request_win.h"
#include "support/handle_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

// ShellExecuteEx reports a started program with a value above this one.
constexpr INT_PTR kShellExecuteErrorLimit = 32;
// How long a stopped copy may take to go away; a process stuck in the port driver is left behind
// rather than holding the label's give-up (well within the runner's stop answer).
constexpr DWORD kTerminateWaitMs = 1000;
// The longest one wait for the copy lasts before the deadline, which the request to end may cut,
// is looked at again; the stop ends it at once.
constexpr DWORD kWaitSliceMs = 250;

// The command shell cannot copy from a path this long: its copy then fails while still ending
// with success.
constexpr std::size_t kShellPathLimit = MAX_PATH;

enum class WaitResult { Ended, GivenUp };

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

std::string PortSubject(std::wstring_view device) {
  return "a porta " + PortName(device);
}

// Waits for the copy until it ends or is given up. A copy that ended just as it was given up is
// judged by its exit code.
WaitResult WaitForCopy(HANDLE process, const std::stop_token& stop, const Deadline& deadline) {
  const StopRequest stopped(stop);
  for (;;) {
    if (GivenUp(stop, deadline)) {
      return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                              : WaitResult::GivenUp;
    }
    const DWORD slice = static_cast<DWORD>(
        std::min<std::chrono::milliseconds::rep>(deadline.Remaining().count(), kWaitSliceMs));
    const DWORD wait = WaitForHandleOrStop(process, stopped, slice);
    if (wait == WAIT_OBJECT_0) return WaitResult::Ended;
    if (wait == WAIT_FAILED) {
      return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                              : WaitResult::GivenUp;
    }
  }
}

}  // namespace

std::string CommandDispatcher::Subject() const {
  return PortSubject(options_.port);
}

DispatchResult CommandDispatcher::Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                           const Deadline& deadline) {
  const CommandDispatcherOptions options = options_;
  const std::wstring path = ShellPath(file);
  if (path.empty()) return {DispatchOutcome::Refused, kReasonPathTooLong};
  if (!IsSafeForCommandShell(path)) return {DispatchOutcome::Refused, kReasonUnsafePath};
  const std::wstring parameters = BuildCopyParameters(path, options.port);
  const std::wstring verb(kShellVerb);

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.hwnd = nullptr;
  info.lpVerb = verb.c_str();
  info.lpFile = options.program.c_str();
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

  if (WaitForCopy(process.get(), stop, deadline) == WaitResult::GivenUp) {
    TerminateProcess(process.get(), ERROR_TIMEOUT);
    WaitForSingleObject(process.get(), kTerminateWaitMs);
    return {DispatchOutcome::Failed, deadline.GiveUpReason(PortSubject(options.port))};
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
