#include "printers/parallel_win.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include <windows.h>

#include "printers/parallel_command_win.h"
#include "support/handle_win.h"
#include "support/job_win.h"
#include "support/stop_wait.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

// How long a stopped copy may take to go away; a process stuck in the port driver is left behind
// rather than holding the label's give-up (well within the runner's stop answer).
constexpr DWORD kTerminateWaitMs = 1000;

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
// A copy that did not go away when ended may still be writing to the port.
constexpr char kReasonMayStillPrint[] =
    "; o cmd.exe não terminou e a etiqueta ainda pode sair na impressora";
// What the copy writes is read up to this much: its messages are a line or two.
constexpr DWORD kOutputLimit = 4096;
// Where a device is opened by its name ("\\.\LPT2").
constexpr std::wstring_view kDeviceNamespace = L"\\\\.\\";
constexpr char kReasonExitCodeUnknown[] = "não foi possível saber como o cmd.exe terminou";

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

// The port's device as the command shell names it: "LPT2:".
std::wstring PortDevice(const ParallelPort& port) {
  return L"LPT" + std::to_wstring(port.number) + L":";
}

// Waits for the copy until it ends or is given up. A copy that ended just as it was given up is
// judged by its exit code.
WaitResult WaitForCopy(HANDLE process, const std::stop_token& stop, const Deadline& deadline) {
  for (;;) {
    if (GivenUp(stop, deadline)) {
      return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                              : WaitResult::GivenUp;
    }
    const DWORD wait =
        WaitForSingleObject(process, static_cast<DWORD>(StopSlice(deadline.Remaining()).count()));
    if (wait == WAIT_OBJECT_0) return WaitResult::Ended;
    if (wait == WAIT_FAILED) {
      return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                              : WaitResult::GivenUp;
    }
  }
}

// The copy's process, started suspended with its output into a pipe of ours.
struct CopyProcess {
  Handle process;
  Handle thread;
  Handle output;  // the reading end
};

// Starts `program parameters` suspended and without a window, its standard output and error into
// a pipe that is the only handle it inherits. Empty when it could not be started.
std::optional<CopyProcess> StartSuspended(const std::wstring& program,
                                          const std::wstring& parameters) {
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!CreatePipe(&reading, &writing, &inheritable, kOutputLimit)) return std::nullopt;
  Handle output(reading);
  const Handle outputForCopy(writing);
  SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0);

  // Only the pipe goes to the copy: whatever else of this program is inheritable stays here.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<std::byte> storage(size);
  const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return std::nullopt;
  HANDLE inherited = outputForCopy.get();
  const bool listed =
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited,
                                sizeof(inherited), nullptr, nullptr) != FALSE;

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdOutput = outputForCopy.get();
  startup.StartupInfo.hStdError = outputForCopy.get();
  startup.lpAttributeList = listed ? attributes : nullptr;
  std::wstring commandLine = program + L" " + parameters;
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(
      nullptr, commandLine.data(), nullptr, nullptr, TRUE,
      CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
      nullptr, &startup.StartupInfo, &started);
  DeleteProcThreadAttributeList(attributes);
  if (!ok) return std::nullopt;
  return CopyProcess{Handle(started.hProcess), Handle(started.hThread), std::move(output)};
}

// What the copy wrote, once it has ended; never waits for more.
std::string ReadOutput(HANDLE output) {
  std::string text;
  DWORD available = 0;
  while (text.size() < kOutputLimit &&
         PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    const std::size_t at = text.size();
    text.resize(at + std::min<DWORD>(available, kOutputLimit - static_cast<DWORD>(at)));
    DWORD read = 0;
    if (!ReadFile(output, text.data() + at, static_cast<DWORD>(text.size() - at), &read, nullptr)) {
      text.resize(at);
      break;
    }
    text.resize(at + read);
  }
  return text;
}

// Whether the computer lacks the port ("LPT2:"): neither the system's name space knows it nor can
// it be opened by its name. Some systems reach a port without a name-space entry (an emulation's
// ports), so the name space alone does not say it is missing.
bool PortMissing(std::wstring_view port) {
  const std::wstring name = PortDeviceName(port);
  wchar_t target[MAX_PATH];
  if (QueryDosDeviceW(name.c_str(), target, MAX_PATH) != 0) return false;
  const std::wstring device = std::wstring(kDeviceNamespace) + name;
  const HANDLE opened =
      CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD error = GetLastError();
  const FileHandle closed(opened);
  if (closed) return false;
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::string CommandDispatcher::Subject() const {
  return TargetSubject(options_.port);
}

DispatchResult CommandDispatcher::Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                           const Deadline& deadline) {
  const CommandDispatcherOptions options = options_;
  const std::wstring path = ShellPath(file);
  if (path.empty()) return {DispatchOutcome::Refused, kReasonPathTooLong};
  if (!IsSafeForCommandShell(path)) return {DispatchOutcome::Refused, kReasonUnsafePath};
  const std::wstring parameters = BuildCopyParameters(path, PortDevice(options.port));

  std::optional<CopyProcess> copy = StartSuspended(options.program, parameters);
  if (!copy) return {DispatchOutcome::NotStarted, kReasonNotStarted};
  // In the job before it runs a single step; a system that refuses the job still gets the copy,
  // which is then ended only by this dispatch.
  KillOnCloseJob job = KillOnCloseJob::Create();
  if (job && !options.assignToJob(job.get(), copy->process.get())) job = KillOnCloseJob();
  ResumeThread(copy->thread.get());

  if (WaitForCopy(copy->process.get(), stop, deadline) == WaitResult::GivenUp) {
    job.Terminate(ERROR_TIMEOUT);
    TerminateProcess(copy->process.get(), ERROR_TIMEOUT);
    const bool ended = WaitForSingleObject(copy->process.get(), kTerminateWaitMs) == WAIT_OBJECT_0;
    return {DispatchOutcome::Failed, deadline.GiveUpReason(TargetSubject(options.port)) +
                                         (ended ? "" : kReasonMayStillPrint)};
  }
  DWORD exitCode = 1;
  if (!GetExitCodeProcess(copy->process.get(), &exitCode)) {
    return {DispatchOutcome::Failed, kReasonExitCodeUnknown};
  }
  if (exitCode != 0) {
    const std::string message = CopyMessage(ReadOutput(copy->output.get()), GetOEMCP());
    return {DispatchOutcome::Failed,
            CopyFailureReason(PortDevice(options.port), exitCode,
                              !PortMissing(PortDevice(options.port)), message)};
  }
  return {DispatchOutcome::Printed, {}};
}

}  // namespace kalvero
