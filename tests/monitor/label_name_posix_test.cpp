// What stands at the label's name and where the subfolders are, with real links, FIFOs, devices,
// sockets and a second file system (tmpfs).
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// An owned copy of the shared constant, so it can be joined to paths and passed wherever the tests
// need a string.
const std::string kLabel(kLabelFileName);
// Stands for content that must not reach the printer. As an array its size is known at compile
// time: sizeof counts the closing null too, so the text itself is sizeof(kSecret) - 1 = 40 bytes
// long.
constexpr char kSecret[] = "root:x:0:0:a file the operator may read\n";

// Keeps a copy of each pass's state in the order the passes ended, so a test can tell by position
// what the first pass said from what the second one said.
class Observer final : public PassObserver {
 public:
  void PassFinished(const PassState& state) override { states.push_back(state); }
  std::vector<PassState> states;
};

// The doubles come from a base class, so they are built before the job that is given them and
// destroyed after it. Tests steer a pass through the dispatcher and ui doubles, then judge it by
// the observer's states, by what was sent and by what lies on disk.
class LabelNameTest : public ::testing::Test, protected testing::LabelJobDoubles {
 protected:
  // The observer is a later member than the job, but by the time this body runs both are built. A
  // test that makes its own job has to attach the observer again.
  LabelNameTest() { job.SetPassObserver(&observer); }

  fs::path Folder() const { return temp.path(); }
  fs::path Label() const { return Folder() / kLabel; }
  // The working names left in a folder.
  int ClaimsIn(const fs::path& folder) const {
    // Counts names in the folder itself only: the iterator does not go down into subfolders such
    // as "Erro".
    int claims = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (OwnerOfClaim(TextFromPath(entry.path().filename()), kLabel)) ++claims;
    }
    return claims;
  }

  testing::TempFolder temp;
  LabelJob job{status, processes, writers};
  Observer observer;
};

// A local socket bound at `path`, kept while it lives.
class BoundSocket {
 public:
  // Binding is what makes the socket's entry appear at the path. When the path is too long or bind
  // fails, bound() stays false and the caller decides what that means.
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path must leave room for a closing null, hence >= and not >. The null itself comes from
    // the zeroed address, as copy() writes none.
    if (text.size() >= sizeof(address.sun_path)) return;
    text.copy(address.sun_path, text.size());
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  }
  // Closing the descriptor does not remove the name: the socket's entry stays on disk until
  // someone moves or deletes it.
  ~BoundSocket() { ::close(fd_); }
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// Each case puts something other than a plain file at the label's name and runs two passes over
// it: the first must refuse it and move it to "Erro" unopened, the second must have nothing to
// say. A failed ASSERT leaves the whole test, so later cases then do not run.
TEST_F(LabelNameTest, WhatIsNotAPlainFileGoesToErroAsItIsOnceAndNothingIsPrinted) {
  const fs::path secret = Folder() / "outro-usuario" / "segredo.txt";
  fs::create_directories(secret.parent_path());
  WriteFile(secret, kSecret);
  // Lives outside the cases, so the socket made by the last one stays open during its passes
  // instead of closing when its make function returns.
  std::optional<BoundSocket> socket;
  // Gives back a function that makes the link only when its case runs. The target is captured by
  // value because the parameter is gone by then. A link that cannot be made throws, so true is the
  // only result.
  const auto linkTo = [&](fs::path target) {
    return [this, target] {
      fs::create_symlink(target, Label());
      return true;
    };
  };
  const std::string linkReason =
      "a etiqueta é um atalho (link) para outro arquivo e não foi impressa";
  const struct {
    const char* what;
    std::function<bool()> make;  // false: cannot be made here
    std::string reason;
    fs::file_type filedAs;
  } cases[] = {
      {"a link to another user's file", linkTo(secret), linkReason, fs::file_type::symlink},
      {"a link to /dev/zero", linkTo("/dev/zero"), linkReason, fs::file_type::symlink},
      {"a link to /dev/urandom", linkTo("/dev/urandom"), linkReason, fs::file_type::symlink},
      {"a link that leads nowhere", linkTo(Folder() / "nada.txt"), linkReason,
       fs::file_type::symlink},
      {"a link to a folder", linkTo(secret.parent_path()), linkReason, fs::file_type::symlink},
      {"a FIFO nobody writes", [&] { return ::mkfifo(Label().c_str(), 0666) == 0; },
       "a etiqueta é uma fila (FIFO) e não foi impressa", fs::file_type::fifo},
      {"a device like /dev/null",
       [&] { return ::mknod(Label().c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       "a etiqueta é um dispositivo e não foi impressa", fs::file_type::character},
      {"a socket",
       [&] {
         socket.emplace(Label());
         return socket->bound();
       },
       "a etiqueta é um soquete e não foi impressa", fs::file_type::socket},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With "Erro" gone, each case finds the label's own name free there and can expect exactly
    // that name. remove_all deletes links themselves, not their targets, and a missing folder is
    // no error.
    fs::remove_all(Folder() / "Erro");
    // States and log are emptied so that the counts below belong to this case alone. The
    // dispatcher's list is not, so it has to stay empty over all cases.
    observer.states.clear();
    log.clear();
    if (!c.make()) {
      // Only root may make a device; CI runs as root.
      if (::geteuid() != 0) continue;
      ADD_FAILURE() << "could not be made";
      continue;
    }

    // Two identical passes: the first files the thing, the second shows that it is not reported
    // again.
    job.MonitorarPasta(PassOver(TextFromPath(Folder())));
    job.MonitorarPasta(PassOver(TextFromPath(Folder())));

    ASSERT_EQ(observer.states.size(), 2u);
    const PassState& first = observer.states[0];
    ASSERT_TRUE(first.label);
    EXPECT_EQ(first.label->result, (DispatchResult{DispatchOutcome::Refused, c.reason}));
    EXPECT_EQ(first.label->filed, Folder() / "Erro" / kLabel);
    EXPECT_FALSE(first.problem);
    EXPECT_FALSE(observer.states[1].label) << "told once, never again";
    EXPECT_FALSE(observer.states[1].problem);

    EXPECT_TRUE(dispatcher.sent.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "status Imprimindo"), 0);
    // symlink_status looks at the name itself. A plain exists() follows links and would call a
    // leftover link to nowhere absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Label())));
    EXPECT_EQ(fs::symlink_status(Folder() / "Erro" / kLabel).type(), c.filedAs) << "as it is";
    EXPECT_EQ(ClaimsIn(Folder()), 0);
    EXPECT_EQ(ReadFile(secret), kSecret) << "what a link points to is never touched";
    // Not offered to be printed again: that would print what it points to.
    ASSERT_TRUE(observer.states[1].reprintable);
    EXPECT_TRUE(observer.states[1].reprintable->empty());
  }
}

TEST_F(LabelNameTest, ALinkAKilledRunLeftUnderItsWorkingNameIsToldAsALinkNotAsAPrint) {
  // The claim's owner is this process's own identity with the pid one higher, so the job sees a
  // working name that belongs to another run.
  ClaimOwner killed = processes.self;
  killed.pid += 1;
  fs::create_symlink("/etc/passwd", Folder() / PathFromText(ClaimName(killed, 0, kLabel)));

  // The link is found under a working name, not at the label's name, so it is reported in
  // leftBehind and not as the pass's label.
  job.ArquivarPendentes(PassOver(TextFromPath(Folder())));

  ASSERT_EQ(observer.states.size(), 1u);
  ASSERT_EQ(observer.states[0].leftBehind.size(), 1u);
  EXPECT_EQ(
      observer.states[0].leftBehind[0].result,
      (DispatchResult{DispatchOutcome::Refused,
                      "a etiqueta é um atalho (link) para outro arquivo e não foi impressa"}));
  EXPECT_TRUE(fs::is_symlink(Folder() / "Erro" / kLabel));
}

TEST_F(LabelNameTest, ALinkPutAtTheNameBetweenTheLookAndTheClaimIsNotPrinted) {
  // The link's target looks exactly like the label that was there: same size, same time.
  const fs::path secret = Folder() / "segredo.txt";
  // 40 bytes of 'x', as many as the secret holds without its closing null, so size cannot tell the
  // two files apart.
  WriteFile(Label(), std::string(sizeof(kSecret) - 1, 'x'));
  WriteFile(secret, kSecret);
  // Has to come after both writes, since writing sets the time again. With size and time equal, a
  // check that follows the link would see no change.
  fs::last_write_time(secret, fs::last_write_time(Label()));
  ui.onPause = [&] {
    ui.onPause = nullptr;
    fs::remove(Label());
    fs::create_symlink(secret, Label());
  };

  job.MonitorarPasta(PassOver(TextFromPath(Folder())));

  EXPECT_TRUE(dispatcher.sent.empty()) << "the link's target reached the printer";
  ASSERT_EQ(observer.states.size(), 1u);
  ASSERT_TRUE(observer.states[0].label);
  EXPECT_EQ(observer.states[0].label->result.outcome, DispatchOutcome::Refused);
  EXPECT_TRUE(fs::is_symlink(Folder() / "Erro" / kLabel));
}

// The link check is about the last name only. Here the path runs through "atalho" to "Etiquetas",
// and from there "Impressos" and "Erro" lead on to folders under "compartilhamento"; the label is
// still a plain file and has to be printed and filed as usual.
TEST_F(LabelNameTest, LinksAboveTheLabelAreFollowedAsAnyFolder) {
  // The monitored folder, "Impressos" and "Erro" as links to folders elsewhere.
  const fs::path real = Folder() / "compartilhamento";
  fs::create_directories(real / "Impressos de verdade");
  fs::create_directories(real / "Erro de verdade");
  fs::create_directories(Folder() / "Etiquetas");
  fs::create_directory_symlink(real / "Impressos de verdade", Folder() / "Etiquetas" / "Impressos");
  fs::create_directory_symlink(real / "Erro de verdade", Folder() / "Etiquetas" / "Erro");
  fs::create_directory_symlink(Folder() / "Etiquetas", Folder() / "atalho");
  // This job has no observer: the test judges it by what was sent and by the files in the real
  // folders.
  LabelJob linked(status, processes, writers);
  const PassRequest throughLink = PassOver(TextFromPath(Folder() / "atalho"));
  WriteFile(Folder() / "Etiquetas" / kLabel, "label");

  linked.MonitorarPasta(throughLink);
  dispatcher.outcome = DispatchOutcome::Failed;
  WriteFile(Folder() / "Etiquetas" / kLabel, "failed label");
  linked.MonitorarPasta(throughLink);

  // A failed label counts as sent too: the dispatcher was given its text before the outcome sent
  // it to "Erro".
  EXPECT_EQ(dispatcher.sent, (std::vector<std::string>{"label", "failed label"}));
  EXPECT_EQ(ReadFile(real / "Impressos de verdade" / kLabel), "label");
  EXPECT_EQ(ReadFile(real / "Erro de verdade" / kLabel), "failed label");
}

// A folder on another file system than the temporary folder: a tmpfs mounted for the test where
// it may mount one (root), else a folder in /dev/shm when that is another file system.
class OtherFileSystem {
 public:
  // Tries the mount first and falls back to /dev/shm. If neither gives a second file system,
  // folder_ stays empty and the caller has to check for that.
  explicit OtherFileSystem(const fs::path& mountPoint) {
    fs::create_directories(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16m") == 0) {
      mounted_ = true;
      folder_ = mountPoint;
      return;
    }
    const fs::path shm = "/dev/shm";
    struct stat here {
    }, there{};
    // Equal st_dev means both paths are on the same file system, where a rename would simply work
    // and the test would prove nothing.
    if (::stat(mountPoint.c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || ::access(shm.c_str(), W_OK) != 0) {
      return;
    }
    // The pid keeps test processes that run at the same time out of each other's folder.
    folder_ = shm / ("kalvero-outro-disco-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  // Undoes whichever way was taken. MNT_DETACH takes the mount off the tree even if something
  // still has it in use, and the error_code overload keeps a failed removal from throwing out of a
  // destructor.
  ~OtherFileSystem() {
    std::error_code ignored;
    if (mounted_) {
      ::umount2(folder_.c_str(), MNT_DETACH);
    } else if (!folder_.empty()) {
      fs::remove_all(folder_, ignored);
    }
  }
  // A copy would unmount or delete the same folder a second time.
  OtherFileSystem(const OtherFileSystem&) = delete;
  OtherFileSystem& operator=(const OtherFileSystem&) = delete;
  // Empty when no other file system could be had.
  const fs::path& folder() const { return folder_; }

 private:
  bool mounted_ = false;
  fs::path folder_;
};

// rename() cannot cross file systems, so filing here needs another way than a plain move, for
// links and FIFOs as well as for files. The cases build on each other: nothing is cleared between
// them, and the counts at the end depend on their order.
TEST_F(LabelNameTest, SubfoldersOnAnotherFileSystemGetTheirLabelsPrintedOnce) {
  // A local of the test, so it is unmounted before the fixture removes the temporary folder that
  // holds the mount point.
  OtherFileSystem other(temp.path() / "tmpfs");
  if (other.folder().empty()) {
    GTEST_SKIP() << "no other file system here: mounting a tmpfs needs root, and /dev/shm is "
                    "on the same file system as the temporary folder";
  }
  const fs::path monitored = Folder() / "Etiquetas";
  fs::create_directories(monitored);
  fs::create_directories(other.folder() / "Impressos");
  fs::create_directories(other.folder() / "Erro");
  fs::create_directory_symlink(other.folder() / "Impressos", monitored / "Impressos");
  fs::create_directory_symlink(other.folder() / "Erro", monitored / "Erro");
  // Hides the fixture's job of the same name, which is why the observer is set again below.
  LabelJob job(status, processes, writers);
  const PassRequest pass = PassOver(TextFromPath(monitored));
  job.SetPassObserver(&observer);

  const struct {
    const char* what;
    std::function<void()> put;
    DispatchOutcome outcome;
    const char* subfolder;
    fs::file_type filedAs;
  } cases[] = {
      {"a printed label", [&] { WriteFile(monitored / kLabel, "printed"); },
       DispatchOutcome::Printed, "Impressos", fs::file_type::regular},
      {"the next printed label replaces it", [&] { WriteFile(monitored / kLabel, "next"); },
       DispatchOutcome::Printed, "Impressos", fs::file_type::regular},
      {"a failed label", [&] { WriteFile(monitored / kLabel, "failed"); }, DispatchOutcome::Failed,
       "Erro", fs::file_type::regular},
      {"a second failed label keeps the first", [&] { WriteFile(monitored / kLabel, "again"); },
       DispatchOutcome::Failed, "Erro", fs::file_type::regular},
      {"a link at the label's name", [&] { fs::create_symlink("/etc/passwd", monitored / kLabel); },
       DispatchOutcome::Printed, "Erro", fs::file_type::symlink},
      {"a FIFO at the label's name", [&] { ::mkfifo((monitored / kLabel).c_str(), 0600); },
       DispatchOutcome::Printed, "Erro", fs::file_type::fifo},
  };
  // Rises with plain files only: 1, 2, 3, 4 over the first four cases, then still 4 after the link
  // and the FIFO, which must never reach the dispatcher.
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.put();
    // The link and the FIFO run with Printed set: if they were dispatched after all, they would
    // not end up in "Erro" for a failure's sake.
    dispatcher.outcome = c.outcome;
    const bool isFile = c.filedAs == fs::file_type::regular;

    job.MonitorarPasta(pass);

    if (isFile) ++sent;
    ASSERT_EQ(dispatcher.sent.size(), sent);
    ASSERT_TRUE(observer.states.back().label);
    // The reported path is spelled through the monitored folder, links and all. It is the plain
    // label name in every case, so the newest arrival in "Erro" holds that name and earlier ones
    // are kept under others.
    EXPECT_EQ(observer.states.back().label->filed, monitored / c.subfolder / kLabel);
    EXPECT_FALSE(observer.states.back().problem);
    // Looks in the real folder and not through the link, which shows that the label did land on
    // the other file system.
    const fs::path filed = other.folder() / c.subfolder / kLabel;
    EXPECT_EQ(fs::symlink_status(filed).type(), c.filedAs);
    if (isFile) {
      EXPECT_EQ(ReadFile(filed), dispatcher.sent.back());
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(monitored / kLabel)));
    EXPECT_EQ(ClaimsIn(monitored), 0) << "nothing left under a working name";
  }
  // "next" took the place of "printed", so one file is left. "Erro" replaces nothing and holds
  // four: "failed", "again", the link and the FIFO.
  EXPECT_EQ(std::distance(fs::directory_iterator(other.folder() / "Impressos"), {}), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(other.folder() / "Erro"), {}), 4);

  // "Imprimir de novo" brings a failed label back from the other file system.
  ASSERT_TRUE(observer.states.back().reprintable);
  // A reference into the observer's last state. The next pass adds a state and may move the
  // vector's elements, so this list and the iterator found in it are used only before that pass.
  const std::vector<ReprintableLabel>& offered = *observer.states.back().reprintable;
  // Searched by content, because the FIFO now holds the plain name and "again" has been given
  // another one.
  const auto failed = std::find_if(offered.begin(), offered.end(), [](const auto& label) {
    return ReadFile(label.file) == "again";
  });
  ASSERT_NE(failed, offered.end());
  EXPECT_EQ(PutBackForPrinting(failed->file, monitored), ReprintResult::Done);
  dispatcher.outcome = DispatchOutcome::Printed;
  job.MonitorarPasta(pass);
  EXPECT_EQ(dispatcher.sent.back(), "again");
  EXPECT_EQ(ReadFile(other.folder() / "Impressos" / kLabel), "again");
}

// The claim moves along with the renamed folder while the path now leads elsewhere. The label must
// still be found and filed where the path leads now, since that is where the operator is told to
// look.
TEST_F(LabelNameTest, AClaimWhoseFolderWasSwappedForALinkIsFiledAndOfferedAgain) {
  const fs::path monitored = Folder() / "Etiquetas";
  const fs::path moved = Folder() / "Etiquetas antigas";
  const fs::path other = Folder() / "Outra pasta";
  fs::create_directories(monitored);
  fs::create_directories(other);
  LabelJob job(status, processes, writers);
  const PassRequest pass = PassOver(TextFromPath(monitored));
  job.SetPassObserver(&observer);
  WriteFile(monitored / kLabel, "label");
  dispatcher.outcome = DispatchOutcome::Failed;
  dispatcher.reason = "a porta não respondeu";
  // Runs in the middle of the pass, when the label already has its working name, so the rename
  // carries the claim into "Etiquetas antigas".
  dispatcher.duringDispatch = [&] {
    // While the label is claimed, the monitored folder is given another name and its path made a
    // link to another folder.
    fs::rename(monitored, moved);
    fs::create_directory_symlink(other, monitored);
  };

  job.MonitorarPasta(pass);

  ASSERT_EQ(observer.states.size(), 1u);
  const PassState& state = observer.states[0];
  ASSERT_TRUE(state.label);
  EXPECT_EQ(state.label->result.outcome, DispatchOutcome::Failed);
  // The path as the operator knows it. Through the new link it is "Outra pasta"/"Erro", which the
  // test did not create, so the job has to make it.
  EXPECT_EQ(state.label->filed, monitored / "Erro" / kLabel);
  EXPECT_FALSE(state.problem);
  EXPECT_EQ(ReadFile(other / "Erro" / kLabel), "label");
  EXPECT_EQ(ClaimsIn(moved), 0) << "hidden under its working name where nobody looks";
  ASSERT_TRUE(state.reprintable);
  ASSERT_EQ(state.reprintable->size(), 1u);
  EXPECT_EQ(state.reprintable->front().file, monitored / "Erro" / kLabel);
}

// First no name is free for the label, so the claim must stay where it is and be reported. Then
// the names are freed and the same job must file it without printing it again.
TEST_F(LabelNameTest, AClaimThatCouldNotBeFiledIsFoundWhereItWasMadeAtTheNextPass) {
  const fs::path monitored = Folder() / "Etiquetas";
  const fs::path moved = Folder() / "Etiquetas antigas";
  const fs::path other = Folder() / "Outra pasta";
  fs::create_directories(monitored);
  fs::create_directories(other / "Erro");
  LabelJob job(status, processes, writers);
  const PassRequest pass = PassOver(TextFromPath(monitored));
  job.SetPassObserver(&observer);
  WriteFile(monitored / kLabel, "label");
  dispatcher.outcome = DispatchOutcome::Failed;
  dispatcher.duringDispatch = [&] {
    fs::rename(monitored, moved);
    fs::create_directory_symlink(other, monitored);
    // Every name in the new folder's "Erro" is taken for now.
    fs::create_directories(other / "Erro" / kLabel / "x");
    // With the plain name above, 2 to 999 makes 999 names held. Folders hold them because a file
    // cannot be renamed over a folder.
    for (int n = 2; n <= 999; ++n) {
      fs::create_directories(other / "Erro" /
                             ("Etiqueta_OS214Plus (" + std::to_string(n) + ").txt"));
    }
  };

  job.MonitorarPasta(pass);
  ASSERT_TRUE(observer.states.back().problem);
  EXPECT_EQ(observer.states.back().problem->kind, PassProblem::LabelNotFiled);
  // The claim was neither lost nor given its old name back: it waits in the renamed folder, which
  // the monitored path no longer reaches.
  EXPECT_EQ(ClaimsIn(moved), 1);

  fs::remove_all(other / "Erro");
  // If left set, the hook would run on a second dispatch and throw, as a link cannot be renamed
  // over an existing folder. Cleared, a second print shows up in the count below.
  dispatcher.duringDispatch = nullptr;
  // The monitored path holds no label and no claim now, so the label can only come from the place
  // where the claim was made.
  job.MonitorarPasta(pass);

  EXPECT_FALSE(observer.states.back().problem);
  EXPECT_EQ(ReadFile(other / "Erro" / kLabel), "label");
  EXPECT_EQ(ClaimsIn(moved), 0);
  EXPECT_EQ(dispatcher.sent.size(), 1u) << "never printed twice";
}

}  // namespace
}  // namespace kalvero
