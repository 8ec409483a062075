// A folder the program may not write, with real permissions: the program's side runs as the
// ordinary user "nobody" when the test runs as root (root ignores file modes).
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../unprivileged_user.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::EventLog;
using testing::ReadFile;
using testing::WriteFile;

const std::string kLabel(kLabelFileName);
constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;

class Observer final : public PassObserver {
 public:
  void PassFinished(const PassState& state) override { last = state; }
  PassState last;
};

// What the program's side saw, one line each: the problem's kind and subject ("-" for none),
// the label's outcome ("-" for none), how many labels reached the printer.
std::string Pass(const std::string& folder, DispatchOutcome outcome) {
  EventLog log;
  testing::FakeView view{log};
  testing::FakeUiThread window;
  testing::FakePassSide ui{window, log};
  testing::FakeDispatcher dispatcher{log};
  dispatcher.outcome = outcome;
  StatusIndicator status{view, ui};
  testing::FakeProcessTable processes;
  LabelJob job(status, processes);
  Observer observer;
  job.SetPassObserver(&observer);
  std::string seen;
  for (int pass = 0; pass < 2; ++pass) {
    job.MonitorarPasta({folder, testing::Borrowed(dispatcher), {}});
    const PassState& state = observer.last;
    seen += state.problem ? std::to_string(static_cast<int>(state.problem->kind)) + " " +
                                state.problem->subject
                          : std::string("-");
    seen += " | ";
    seen += state.label ? std::to_string(static_cast<int>(state.label->result.outcome)) : "-";
    seen += " | " + std::to_string(dispatcher.sent.size()) + "\n";
  }
  return seen;
}

// Runs `body` as the ordinary user, on a tree that user owns.
std::optional<std::string> AsOrdinaryUser(const fs::path& tree,
                                          const std::function<std::string()>& body) {
  if (geteuid() != 0) return body();
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return std::nullopt;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return std::nullopt;
  }
  if (lchown(tree.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return std::nullopt;
  return testing::RunAsUnprivilegedUser(body);
}

TEST(FolderPermissionTest, AFolderTheProgramMayNotWriteIsANamedProblemAndTheLabelWaits) {
  const struct {
    const char* closed;  // the folder made read-only, relative to the monitored one
    DispatchOutcome outcome;
    bool printed;  // the label reached the printer before the closed folder mattered
  } cases[] = {
      {"Impressos", DispatchOutcome::Printed, false},
      {"", DispatchOutcome::Printed, false},  // the monitored folder itself
      {"Erro", DispatchOutcome::Failed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.closed ? c.closed : "monitored folder");
    testing::TempFolder temp;
    const fs::path folder = temp.path() / "Etiquetas";
    fs::create_directories(folder / "Impressos");
    fs::create_directories(folder / "Erro");
    WriteFile(folder / kLabel, "label");
    const fs::path closed = *c.closed ? folder / c.closed : folder;
    const std::string folderText = TextFromPath(folder);

    const std::optional<std::string> seen = AsOrdinaryUser(folder, [&] {
      fs::permissions(closed, kReadOnlyFolder);
      return Pass(folderText, c.outcome);
    });
    fs::permissions(closed, fs::perms::owner_all);
    if (!seen) GTEST_SKIP() << "no ordinary user to run as";

    const std::string problem = std::to_string(static_cast<int>(PassProblem::NoWritePermission)) +
                                " " + IncluirSeparador(TextFromPath(closed));
    const std::string sent = c.printed ? "1" : "0";
    const std::string firstLabel =
        c.printed ? std::to_string(static_cast<int>(c.outcome)) : std::string("-");
    EXPECT_EQ(*seen, problem + " | " + firstLabel + " | " + sent + "\n" + problem + " | - | " +
                         sent + "\n")
        << "the problem each pass, the label sent at most once";
    if (c.printed) {
      EXPECT_FALSE(fs::exists(folder / kLabel)) << "claimed, waiting to be filed";
    } else {
      EXPECT_EQ(ReadFile(folder / kLabel), "label");
    }
  }
}

}  // namespace
}  // namespace kalvero
