// The Linux check of a label's writers, with real descriptors, a real second process and both
// ways of looking: the read lease and the process table.
#include "monitor/open_writers_posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "../unprivileged_user.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "support/fd_posix.h"
#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::EventLog;
using testing::ReadFile;
using testing::WriteFile;

const std::string kLabel(kLabelFileName);
constexpr std::size_t kHalf = 10000;

struct Lookup {
  const char* name;
  WriterLookup lookup;
};
constexpr Lookup kLookups[] = {
    {"lease, then processes", WriterLookup::LeaseThenProcesses},
    {"processes only", WriterLookup::ProcessesOnly},
};

TEST(OpenWritersTest, ADescriptorOpenForWritingIsSeenBothWays) {
  testing::TempFolder temp;
  const fs::path file = temp.path() / kLabel;
  WriteFile(file, "label");
  const struct {
    const char* what;
    int flags;
    bool writing;
  } cases[] = {
      {"nobody has it open", -1, false},
      {"open for reading", O_RDONLY, false},
      {"open for writing", O_WRONLY | O_APPEND, true},
      {"open for reading and writing", O_RDWR, true},
  };
  for (const auto& c : cases) {
    FileDescriptor held(c.flags < 0 ? -1 : ::open(file.c_str(), c.flags | O_CLOEXEC));
    ASSERT_EQ(static_cast<bool>(held), c.flags >= 0) << c.what;
    for (const Lookup& way : kLookups) {
      EXPECT_EQ(PosixWriterCheck(way.lookup).IsOpenForWriting(file), c.writing)
          << c.what << ", " << way.name;
    }
  }
  EXPECT_FALSE(PosixWriterCheck().IsOpenForWriting(temp.path() / "gone.txt"));
}

TEST(OpenWritersTest, RootTakesTheLease) {
  if (geteuid() != 0) GTEST_SKIP() << "only root or the file's owner may take a lease";
  testing::TempFolder temp;
  const fs::path file = temp.path() / kLabel;
  WriteFile(file, "label");
  EXPECT_EQ(OpenForWritingByLease(file), std::optional<bool>(false));
  FileDescriptor writer(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
  EXPECT_EQ(OpenForWritingByLease(file), std::optional<bool>(true));
}

TEST(OpenWritersTest, AnotherUsersLabelIsCheckedThroughTheProcesses) {
  // The label belongs to root; the program runs as an ordinary user, who may not take a lease on
  // it, and writes it itself, where its own process table shows the writer.
  testing::TempFolder temp;
  const fs::path file = temp.path() / kLabel;
  WriteFile(file, "label");
  fs::permissions(temp.path(), fs::perms::all);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
  const std::optional<std::string> seen = testing::RunAsUnprivilegedUser([&] {
    std::string text = OpenForWritingByLease(file) ? "lease" : "no lease";
    text += PosixWriterCheck().IsOpenForWriting(file) ? " writing" : " free";
    FileDescriptor writer(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    text += PosixWriterCheck().IsOpenForWriting(file) ? " writing" : " free";
    return text;
  });
  if (!seen) GTEST_SKIP() << "needs root to run the program's side as another user";
  EXPECT_EQ(*seen, "no lease free writing");
}

// A second process writes the label in two halves, with the file open between them, each when
// the test says so (from this process or from one it forked), as `user` when given.
class WriterProcess {
 public:
  explicit WriterProcess(const fs::path& label,
                         std::optional<std::pair<uid_t, gid_t>> user = std::nullopt) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Only system calls from here: the test process has other threads.
      close(toChild[1]);
      close(fromChild[0]);
      if (user && !testing::BecomeUser(user->first, user->second)) _exit(2);
      static char bytes[kHalf];
      int fd = -1;
      char step = 0;
      for (char fill : {'A', 'B'}) {
        if (read(toChild[0], &step, 1) != 1) _exit(0);
        if (fill == 'A') fd = ::open(label.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (char& b : bytes) b = fill;
        char done = fd >= 0 && write(fd, bytes, kHalf) == static_cast<ssize_t>(kHalf);
        if (fill == 'B') close(fd);
        if (write(fromChild[1], &done, 1) != 1 || !done) _exit(3);
      }
      // Whoever told the steps may be gone already; this ends with the test's side.
      while (read(toChild[0], &step, 1) > 0) {
      }
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    go_.reset(toChild[1]);
    done_.reset(fromChild[0]);
  }
  ~WriterProcess() {
    go_.reset();
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
  }
  // Opens the label, writes the first half and keeps the label open.
  bool WriteFirstHalf() { return Step(); }
  // Writes the second half and closes the label.
  bool Finish() { return Step(); }

 private:
  bool Step() {
    char step = 1, done = 0;
    return write(go_.get(), &step, 1) == 1 && read(done_.get(), &done, 1) == 1 && done;
  }

  pid_t pid_ = -1;
  FileDescriptor go_;
  FileDescriptor done_;
};

// A label job on `folder` with the given writer check and fakes of everything else.
struct JobOnFolder {
  JobOnFolder(const fs::path& folder, WriterCheck& writers)
      : pass{TextFromPath(folder), testing::Borrowed(dispatcher), {}},
        job(status, processes, writers) {}
  EventLog log;
  testing::FakeView view{log};
  testing::FakeUiThread window;
  testing::FakePassSide ui{window, log};
  testing::FakeDispatcher dispatcher{log};
  StatusIndicator status{view, ui};
  testing::FakeProcessTable processes;
  PassRequest pass;
  LabelJob job;
};

TEST(OpenWritersTest, ALabelAnotherProcessStillWritesIsLeftForALaterPassEitherWay) {
  for (const Lookup& way : kLookups) {
    SCOPED_TRACE(way.name);
    testing::TempFolder temp;
    PosixWriterCheck writers(way.lookup);
    JobOnFolder parts(temp.path(), writers);
    LabelJob& job = parts.job;
    testing::FakeDispatcher& dispatcher = parts.dispatcher;
    const fs::path label = temp.path() / kLabel;

    WriterProcess writer(label);
    ASSERT_TRUE(writer.WriteFirstHalf());
    job.MonitorarPasta(parts.pass);
    EXPECT_TRUE(dispatcher.sent.empty()) << "half a label reached the printer";
    EXPECT_TRUE(fs::exists(label));

    ASSERT_TRUE(writer.Finish());
    job.MonitorarPasta(parts.pass);
    ASSERT_EQ(dispatcher.sent.size(), 1u);
    EXPECT_TRUE(dispatcher.sent[0] == std::string(kHalf, 'A') + std::string(kHalf, 'B'))
        << dispatcher.sent[0].size() << " bytes";
    EXPECT_EQ(fs::file_size(temp.path() / "Impressos" / kLabel), 2 * kHalf);
  }
}

TEST(OpenWritersTest, TheFolderWatchSeesAWriterThatWroteUntilItClosesTheFile) {
  const struct {
    const char* what;
    std::function<void(const fs::path& label, FileDescriptor& held)> act;
    bool writing;
  } cases[] = {
      {"written and still open",
       [](const fs::path& label, FileDescriptor& held) {
         held.reset(::open(label.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
         (void)!::write(held.get(), "abc", 3);
       },
       true},
      {"written and closed",
       [](const fs::path& label, FileDescriptor&) { WriteFile(label, "label"); }, false},
      {"open for writing, nothing written yet: the other ways decide",
       [](const fs::path& label, FileDescriptor& held) {
         WriteFile(label, "label");
         held.reset(::open(label.c_str(), O_WRONLY | O_CLOEXEC));
       },
       false},
      {"written elsewhere while open, then moved in whole",
       [](const fs::path& label, FileDescriptor& held) {
         const fs::path aside = label.parent_path() / "sub" / "x.tmp";
         fs::create_directory(aside.parent_path());
         held.reset(::open(aside.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
         (void)!::write(held.get(), "abc", 3);
         fs::rename(aside, label);
       },
       false},
      {"moved in, then written while open",
       [](const fs::path& label, FileDescriptor& held) {
         const fs::path aside = label.parent_path() / "sub" / "x.tmp";
         fs::create_directory(aside.parent_path());
         WriteFile(aside, "label");
         fs::rename(aside, label);
         held.reset(::open(label.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
         (void)!::write(held.get(), "abc", 3);
       },
       true},
      {"written while open, then moved away",
       [](const fs::path& label, FileDescriptor& held) {
         held.reset(::open(label.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
         (void)!::write(held.get(), "abc", 3);
         fs::rename(label, label.parent_path() / "elsewhere.txt");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder temp;
    const fs::path label = temp.path() / kLabel;
    FolderWrites writes;
    writes.Watch(temp.path());
    FileDescriptor held;
    c.act(label, held);
    writes.Watch(temp.path());  // every pass asks again: the same folder keeps what it saw
    EXPECT_EQ(writes.WrittenAndStillOpen(label), c.writing);
    // Another folder's file of the same name is not this folder's.
    testing::TempFolder other;
    EXPECT_FALSE(writes.WrittenAndStillOpen(other.path() / kLabel));
  }
}

TEST(OpenWritersTest, AFolderWatchedAnewKnowsNothingOfTheWritesBefore) {
  testing::TempFolder first, second;
  FolderWrites writes;
  writes.Watch(first.path());
  FileDescriptor held(
      ::open((first.path() / kLabel).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  (void)!::write(held.get(), "abc", 3);
  EXPECT_TRUE(writes.WrittenAndStillOpen(first.path() / kLabel));
  writes.Watch(second.path());
  EXPECT_FALSE(writes.WrittenAndStillOpen(first.path() / kLabel));
  writes.Watch(first.path());
  EXPECT_FALSE(writes.WrittenAndStillOpen(first.path() / kLabel));
  (void)!::write(held.get(), "def", 3);
  EXPECT_TRUE(writes.WrittenAndStillOpen(first.path() / kLabel));
}

// What a pass told of its label, as one line.
class PassLine final : public PassObserver {
 public:
  void PassFinished(const PassState& state) override {
    if (!state.label) {
      line = "no label";
      return;
    }
    line = std::string(state.label->result.outcome == DispatchOutcome::Deferred  ? "adiada: "
                       : state.label->result.outcome == DispatchOutcome::Printed ? "impressa: "
                                                                                 : "other: ") +
           state.label->result.reason + " (" + std::to_string(state.label->size) + ")";
  }
  std::string line;
};

TEST(OpenWritersTest, AWriterOfAnotherUserIsSeenUntilItClosesTheLabel) {
  // A shared folder: the writer is a second user, the program an ordinary one. The lease is
  // refused (the program does not own the label) and the writer's /proc/<pid>/fd is closed to it.
  testing::TempFolder temp;
  fs::permissions(temp.path(), fs::perms::all);
  const fs::path label = temp.path() / kLabel;
  WriterProcess writer(label, {{testing::kSecondUserId, testing::kSecondUserGroup}});
  const std::optional<std::string> seen = testing::RunAsUnprivilegedUser([&] {
    PosixWriterCheck writers;
    JobOnFolder parts(temp.path(), writers);
    LabelJob& job = parts.job;
    testing::FakeDispatcher& dispatcher = parts.dispatcher;
    PassLine pass;
    job.SetPassObserver(&pass);
    job.VigiarEscritores(parts.pass);

    if (!writer.WriteFirstHalf()) return std::string("the writer failed");
    job.MonitorarPasta(parts.pass);
    std::string text = pass.line + ", " + std::to_string(dispatcher.sent.size()) + " sent";
    if (!writer.Finish()) return std::string("the writer failed");
    job.MonitorarPasta(parts.pass);
    text += " | " + pass.line + ", sent " +
            (dispatcher.sent.empty() ? std::string("nothing")
                                     : std::to_string(dispatcher.sent.back().size()));
    return text;
  });
  if (!seen) GTEST_SKIP() << "needs root to run the writer and the program as two other users";
  EXPECT_EQ(*seen,
            "adiada: a etiqueta ainda está sendo gravada por outro programa (10000), 0 sent"
            " | impressa:  (20000), sent 20000");
  EXPECT_EQ(ReadFile(temp.path() / "Impressos" / kLabel),
            std::string(kHalf, 'A') + std::string(kHalf, 'B'));
}

}  // namespace
}  // namespace kalvero
