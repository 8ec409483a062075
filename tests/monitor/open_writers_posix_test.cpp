// The Linux check of a label's writers, with real descriptors, a real second process and both
// ways of looking: the read lease and the process table.
#include "monitor/open_writers_posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../unprivileged_user.h"
#include "fakes.h"
#include "monitor/fd_posix.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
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

// A second process writes the label in two halves, with the file open between them.
class WriterProcess {
 public:
  explicit WriterProcess(const fs::path& label) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Only system calls from here: the test process has other threads.
      close(toChild[1]);
      close(fromChild[0]);
      static char bytes[kHalf];
      const int fd = ::open(label.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      for (char& b : bytes) b = 'A';
      if (fd < 0 || write(fd, bytes, kHalf) != static_cast<ssize_t>(kHalf)) _exit(2);
      char go = 0;
      if (write(fromChild[1], &go, 1) != 1 || read(toChild[0], &go, 1) != 1) _exit(3);
      for (char& b : bytes) b = 'B';
      if (write(fd, bytes, kHalf) != static_cast<ssize_t>(kHalf)) _exit(4);
      close(fd);
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    go_.reset(toChild[1]);
    FileDescriptor ready(fromChild[0]);
    char first = 0;
    if (read(ready.get(), &first, 1) != 1) throw std::runtime_error("the writer did not start");
  }
  ~WriterProcess() { Finish(); }
  // Writes the second half, closes the label and ends.
  bool Finish() {
    if (pid_ <= 0) return true;
    const char go = 1;
    (void)!write(go_.get(), &go, 1);
    go_.reset();
    int status = 0;
    waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  FileDescriptor go_;
};

TEST(OpenWritersTest, ALabelAnotherProcessStillWritesIsLeftForALaterPassEitherWay) {
  for (const Lookup& way : kLookups) {
    SCOPED_TRACE(way.name);
    testing::TempFolder temp;
    EventLog log;
    testing::FakeView view{log};
    testing::FakeUi ui{log};
    testing::FakeDispatcher dispatcher{log};
    StatusIndicator status{view, ui};
    testing::FakeProcessTable processes;
    PosixWriterCheck writers(way.lookup);
    LabelJob job([&] { return TextFromPath(temp.path()); }, status, dispatcher, processes, writers);
    const fs::path label = temp.path() / kLabel;

    WriterProcess writer(label);
    job.MonitorarPasta();
    EXPECT_TRUE(dispatcher.sent.empty()) << "half a label reached the printer";
    EXPECT_TRUE(fs::exists(label));

    ASSERT_TRUE(writer.Finish());
    job.MonitorarPasta();
    ASSERT_EQ(dispatcher.sent.size(), 1u);
    EXPECT_TRUE(dispatcher.sent[0] == std::string(kHalf, 'A') + std::string(kHalf, 'B'))
        << dispatcher.sent[0].size() << " bytes";
    EXPECT_EQ(fs::file_size(temp.path() / "Impressos" / kLabel), 2 * kHalf);
  }
}

}  // namespace
}  // namespace kalvero
