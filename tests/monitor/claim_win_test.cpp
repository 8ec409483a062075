// Claiming, filing and leftovers with real processes, real file sharing and the captured LPT1 of
// the Wine test prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "label_writer.h"
#include "monitor/folder.h"
#include "monitor/label_file.h"
#include "monitor/label_job.h"
#include "printers/parallel_win.h"
#include "support/handle_win.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/registry_printer_win.h"
#include "tests/doubles/win_port.h"
#include "tests/doubles/win_process.h"
#include "tests/temp_folder.h"
#include "win/event_loop_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::Beside;
using testing::ReadFile;
using testing::StartProcess;
using testing::WriteFile;

const std::string kLabel(kLabelFileName);
constexpr std::chrono::milliseconds kShortPause{20};
// How long the writer race may take before the test gives up on it.
constexpr ULONGLONG kRaceDeadlineMs = 180000;

std::vector<std::string> ContentsIn(const fs::path& folder) {
  std::vector<std::string> contents;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    contents.push_back(ReadFile(it->path()));
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

// What the port received, label by label: "label 1 (37), label 2 (74), ...".
std::string Summary(const std::string& captured) {
  std::string summary;
  std::size_t from = 0;
  while (from < captured.size()) {
    std::size_t end = captured.find("\r\n", from);
    if (end == std::string::npos) end = captured.size();
    const std::string line = captured.substr(from, end - from);
    summary += line.substr(0, line.find(' ', 6)) + " (" + std::to_string(line.size()) + "), ";
    from = end + 2;
  }
  return summary;
}

class ClaimWinTest : public ::testing::Test {
 protected:
  fs::path Folder() const { return temp.path(); }
  fs::path Label() const { return Folder() / kLabel; }
  fs::path In(const char* subfolder) const { return Folder() / subfolder / kLabel; }

  testing::EventLog log;
  testing::FakeView view{log};
  EventLoop ui;
  CommandDispatcher dispatcher;
  LoopPassSide passSide{ui, {}};
  StatusIndicator status{view, passSide, kShortPause};
  testing::TempFolder temp;
  std::string folderText = TextFromPath(temp.path());
  LabelJob job{status};
  // A pass over the folder with the test's dispatcher.
  PassRequest Pass() { return {folderText, testing::Borrowed(dispatcher), {}}; }
  testing::CapturedPort port;
};

TEST_F(ClaimWinTest, AWriterThatWritesEachNextLabelTheInstantTheNameIsFreeLosesNothing) {
  constexpr int kLabels = 40;
  Handle writer = StartProcess(L"\"" + Beside(L"label_writer.exe") + L"\" \"" + Folder().wstring() +
                               L"\" " + std::to_wstring(kLabels));
  ASSERT_TRUE(writer);

  // Each copy to the captured port replaces what the port file held: collect it after each pass.
  std::string captured;
  const ULONGLONG deadline = GetTickCount64() + kRaceDeadlineMs;
  while (GetTickCount64() < deadline) {
    const bool writerDone = WaitForSingleObject(writer.get(), 0) == WAIT_OBJECT_0;
    job.MonitorarPasta(Pass());
    captured += port.Captured();
    port.Write("");
    if (writerDone && !fs::exists(Label())) break;
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(writer.get(), &exitCode);
  ASSERT_EQ(exitCode, 0u) << "the writer did not write every label in time";

  std::string expected;
  for (int k = 1; k <= kLabels; ++k) expected += testing::WriterLabelText(k);
  EXPECT_TRUE(captured == expected)
      << "every label printed once, in order, whole; got " << captured.size() << " bytes of "
      << expected.size() << ": " << Summary(captured);
  EXPECT_EQ(ReadFile(In("Impressos")), testing::WriterLabelText(kLabels));
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder() / "Impressos"), {}), 1);
  EXPECT_TRUE(ContentsIn(Folder() / "Erro").empty());
}

TEST_F(ClaimWinTest, AClaimLeftByAKilledRunGoesToErroAndThePortReceivesNothing) {
  // A process that has ended stands for the killed run; its id and start time name the claim.
  Handle ended = StartProcess(L"cmd.exe /C exit 0");
  ASSERT_TRUE(ended);
  FILETIME created{}, exited{}, kernel{}, user{};
  ASSERT_TRUE(GetProcessTimes(ended.get(), &created, &exited, &kernel, &user));
  const DWORD pid = GetProcessId(ended.get());
  ASSERT_EQ(WaitForSingleObject(ended.get(), 10000), WAIT_OBJECT_0);
  ended = Handle();

  ClaimOwner killed = SystemProcessTable().Self();
  // The prefix's MachineGuid names this installation.
  EXPECT_EQ(killed.machine.size(), 16u);
  killed.pid = pid;
  killed.start = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  fs::create_directories(Folder() / "Impressos");
  const fs::path claim = Folder() / "Impressos" / PathFromText(ClaimName(killed, 0, kLabel));
  WriteFile(claim, "printing when the program was killed");
  // A desk cloned from this one has the same name, and its process ids mean nothing here: its
  // label is being printed there.
  ClaimOwner cloned = killed;
  cloned.machine = "ffff000011112222";
  const fs::path clonedClaim = Folder() / "Impressos" / PathFromText(ClaimName(cloned, 0, kLabel));
  WriteFile(clonedClaim, "printing on the cloned desk");

  job.MonitorarPasta(Pass());

  EXPECT_EQ(ReadFile(In("Erro")), "printing when the program was killed");
  EXPECT_FALSE(fs::exists(claim));
  EXPECT_EQ(ReadFile(clonedClaim), "printing on the cloned desk");
  EXPECT_EQ(port.Captured(), "");
}

TEST_F(ClaimWinTest, ThreeLabelsFailingInARowAreAllKeptInErro) {
  port.Unplug();
  for (const char* label : {"first", "second", "third"}) {
    WriteFile(Label(), label);
    job.MonitorarPasta(Pass());
  }

  EXPECT_EQ(ReadFile(In("Erro")), "third");
  EXPECT_EQ(ContentsIn(Folder() / "Erro"), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ClaimWinTest, APrintedLabelWhoseUsualNameIsHeldOpenIsFiledBesideAndNotPrintedAfterARestart) {
  fs::create_directories(Folder() / "Impressos");
  WriteFile(In("Impressos"), "previous label");
  // Another program (a viewer) holds the previous label open and lets nobody delete it.
  FileHandle viewer(CreateFileW(In("Impressos").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(viewer);
  WriteFile(Label(), "new label");

  job.MonitorarPasta(Pass());

  EXPECT_EQ(port.Captured(), "new label");
  EXPECT_EQ(ReadFile(Folder() / "Impressos" / "Etiqueta_OS214Plus (2).txt"), "new label");
  EXPECT_EQ(ReadFile(In("Impressos")), "previous label");
  EXPECT_FALSE(fs::exists(Label()));

  LabelJob restarted(status);
  restarted.MonitorarPasta(Pass());
  EXPECT_EQ(port.Captured(), "new label");
}

TEST_F(ClaimWinTest, ALabelAnotherProgramHoldsOpenIsNotClaimedUntilItLetsGo) {
  WriteFile(Label(), "held open");
  // A program that reads the label and shares neither deleting nor renaming: the claim's rename
  // is refused.
  FileHandle writer(CreateFileW(Label().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer);

  job.MonitorarPasta(Pass());
  EXPECT_EQ(ReadFile(Label()), "held open");
  EXPECT_EQ(port.Captured(), "");

  writer = FileHandle();
  job.MonitorarPasta(Pass());
  EXPECT_EQ(port.Captured(), "held open");
}

// Runs a Unix shell command from inside Wine and waits until the name `changed` is there (or,
// with `gone`, no longer there): the command is a Unix process Wine cannot wait for, so the
// folder's change notification is what is waited on. False when that did not happen in time.
bool RunUnixCommand(const std::string& command, const fs::path& changed, bool gone = false) {
  const fs::path& made = changed;
  const auto done = [&] { return (LookAtLabel(made).kind == LabelKind::Missing) == gone; };
  constexpr DWORD kCommandDeadlineMs = 10000;
  HANDLE change =
      FindFirstChangeNotificationW(made.parent_path().c_str(), FALSE,
                                   FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  if (change == INVALID_HANDLE_VALUE) return false;
  std::wstring line = L"/bin/sh -c \"" + Widen(command) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  bool made_ = false;
  if (CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                     nullptr, nullptr, &startup, &info)) {
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    const ULONGLONG deadline = GetTickCount64() + kCommandDeadlineMs;
    while (!(made_ = done()) && GetTickCount64() < deadline) {
      if (WaitForSingleObject(change, static_cast<DWORD>(deadline - GetTickCount64())) !=
          WAIT_OBJECT_0) {
        break;
      }
      FindNextChangeNotification(change);
    }
    made_ = done();
  }
  FindCloseChangeNotification(change);
  return made_;
}

class PassRecorder final : public PassObserver {
 public:
  void PassFinished(const PassState& state) override { states.push_back(state); }
  std::vector<PassState> states;
};

TEST_F(ClaimWinTest, AUnixLinkOrFifoAtTheLabelsNameIsRefusedOnceAndThePortReceivesNothing) {
  const std::optional<std::string> unixFolder = testing::UnixPath(Folder());
  if (!unixFolder) GTEST_SKIP() << "needs Wine: the links and FIFOs are made on the Unix side";
  WriteFile(Folder() / "segredo.txt", "a file the operator may read");
  const std::string label = "'" + *unixFolder + "/" + kLabel + "'";
  constexpr char kLinkReason[] =
      "a etiqueta é um atalho (link) para outro arquivo e não foi impressa";
  const struct {
    const char* what;
    std::string command;
    const char* reason;
    // Wine resolves a Unix link by its name, and a move by that name would move the file it
    // points to: the link stays where it is. Wine moves no FIFO either.
    bool toErro;
  } cases[] = {
      {"a link to another file", "ln -s '" + *unixFolder + "/segredo.txt' " + label, kLinkReason,
       false},
      {"a link to /dev/zero", "ln -s /dev/zero " + label, kLinkReason, false},
      {"a FIFO", "mkfifo " + label, "a etiqueta é uma fila (FIFO) e não foi impressa", false},
  };
  PassRecorder recorder;
  job.SetPassObserver(&recorder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(RunUnixCommand("rm -rf " + label + " '" + *unixFolder + "/Erro'", Label(), true));
    recorder.states.clear();
    ASSERT_TRUE(RunUnixCommand(c.command, Label()));

    job.MonitorarPasta(Pass());
    job.MonitorarPasta(Pass());

    EXPECT_EQ(port.Captured(), "");
    ASSERT_EQ(recorder.states.size(), 2u);
    ASSERT_TRUE(recorder.states[0].label);
    EXPECT_EQ(recorder.states[0].label->result,
              (DispatchResult{DispatchOutcome::Refused, c.reason}));
    EXPECT_FALSE(recorder.states[1].label) << "told once";
    EXPECT_EQ(LookAtLabel(Label()).kind == LabelKind::Missing, c.toErro);
    if (c.toErro) {
      EXPECT_EQ(LookAtLabel(In("Erro")).kind, LabelKind::Fifo) << "moved as it is";
    }
    EXPECT_EQ(ReadFile(Folder() / "segredo.txt"), "a file the operator may read");
  }
  ASSERT_TRUE(RunUnixCommand("rm -f " + label, Label(), true));
}

TEST_F(ClaimWinTest, SubfoldersOnAnotherFileSystemGetTheirLabelsPrintedAndFiled) {
  const std::optional<std::string> unixFolder = testing::UnixPath(Folder());
  if (!unixFolder) GTEST_SKIP() << "needs Wine: the subfolders are Unix links to /dev/shm";
  // /dev/shm is a tmpfs: another file system than the prefix's temporary folder.
  const std::string other = "/dev/shm/kalvero-outro-disco-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(RunUnixCommand("mkdir -p " + other + "/Impressos " + other + "/Erro && ln -s " +
                                 other + "/Erro '" + *unixFolder + "/Erro' && ln -s " + other +
                                 "/Impressos '" + *unixFolder + "/Impressos'",
                             Folder() / "Impressos"));
  PassRecorder recorder;
  job.SetPassObserver(&recorder);

  WriteFile(Label(), "printed label");
  job.MonitorarPasta(Pass());
  port.Unplug();
  WriteFile(Label(), "failed label");
  job.MonitorarPasta(Pass());

  ASSERT_EQ(recorder.states.size(), 2u);
  for (const PassState& state : recorder.states) {
    ASSERT_TRUE(state.label);
    EXPECT_FALSE(state.label->filed.empty());
    EXPECT_FALSE(state.problem);
  }
  EXPECT_EQ(recorder.states[0].label->result.outcome, DispatchOutcome::Printed);
  EXPECT_EQ(ReadFile(In("Impressos")), "printed label");
  EXPECT_EQ(ReadFile(In("Erro")), "failed label");
  EXPECT_EQ(LookAtLabel(Label()).kind, LabelKind::Missing);
  for (const auto& entry : fs::directory_iterator(Folder())) {
    EXPECT_FALSE(OwnerOfClaim(TextFromPath(entry.path().filename()), kLabel))
        << "nothing left under a working name";
  }
  EXPECT_TRUE(RunUnixCommand(
      "rm -rf " + other + " '" + *unixFolder + "/Erro' '" + *unixFolder + "/Impressos'",
      Folder() / "Impressos", true));
}

TEST(ClaimWinErrorTest, OnlyAccessDeniedIsAPermissionProblemNotASharingViolation) {
  const struct {
    DWORD code;
    bool missingPermission;
  } cases[] = {
      {ERROR_ACCESS_DENIED, true},
      {ERROR_SHARING_VIOLATION, false},
      {ERROR_LOCK_VIOLATION, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        IsMissingPermission(std::error_code(static_cast<int>(c.code), std::system_category())),
        c.missingPermission)
        << c.code;
  }

  // What the library makes of a real rename refused because another program holds the file.
  testing::TempFolder temp;
  const fs::path label = temp.path() / kLabel;
  WriteFile(label, "held open");
  FileHandle holder(CreateFileW(label.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  std::error_code error;
  fs::rename(label, temp.path() / "claimed.txt", error);
  ASSERT_TRUE(error);
  EXPECT_FALSE(IsMissingPermission(error)) << error.value() << " " << error.message();
}

}  // namespace
}  // namespace kalvero
