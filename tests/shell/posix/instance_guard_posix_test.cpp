// The Linux single-instance guard: one copy per user, released by the kernel however the copy
// ends, and not fooled by files another user plants in the shared temporary folder.
#include "shell/instance_guard_posix.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "../../monitor/temp_folder.h"

extern "C" char** environ;

namespace kalvero {
namespace {

namespace fs = std::filesystem;

// A user id that is not this process's, for files "another user" owns.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

class InstanceGuardTest : public ::testing::Test {
 protected:
  InstanceGuardTest() {
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(shared);
  }
  InstanceLockPlace Private() const { return {runtime, shared}; }
  InstanceLockPlace SharedOnly() const { return {{}, shared}; }
  fs::path SharedLock() const {
    return shared / ("KALVERO_ASSISTENTE_ARGOX-" + std::to_string(geteuid()) + ".lock");
  }

  testing::TempFolder temp;
  fs::path runtime = temp.path() / "runtime";
  fs::path shared = temp.path() / "tmp";
};

TEST_F(InstanceGuardTest, OneCopyAtATimeAndTheNextOnceItHasEnded) {
  auto first = std::make_unique<InstanceGuard>(kInstanceLockName, Private());
  EXPECT_TRUE(first->HoldsLock());
  EXPECT_FALSE(first->AnotherCopyRuns());

  const InstanceGuard second(kInstanceLockName, Private());
  EXPECT_TRUE(second.AnotherCopyRuns());
  EXPECT_EQ(second.Problem(), "");

  first.reset();
  EXPECT_TRUE(InstanceGuard(kInstanceLockName, Private()).HoldsLock());
}

// The copy that holds the lock is killed with SIGKILL: no clean-up runs, the kernel alone
// releases the lock, and the next copy starts normally.
TEST_F(InstanceGuardTest, ACopyKilledWithSigkillLeavesNoLockBehind) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceGuard guard(kInstanceLockName, Private());
    const char answer = guard.HoldsLock() ? 'y' : 'n';
    guard.KeepUntilProcessEnds();
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');

  EXPECT_TRUE(InstanceGuard(kInstanceLockName, Private()).AnotherCopyRuns());

  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(InstanceGuard(kInstanceLockName, Private()).HoldsLock());
}

// A program the copy starts (the file manager, say) must not inherit the lock and keep it after
// the copy has ended.
TEST_F(InstanceGuardTest, AProgramStartedByTheCopyDoesNotKeepTheLock) {
  auto copy = std::make_unique<InstanceGuard>(kInstanceLockName, Private());
  ASSERT_TRUE(copy->HoldsLock());
  pid_t started = 0;
  char sleep[] = "sleep";
  char seconds[] = "60";
  char* argv[] = {sleep, seconds, nullptr};
  ASSERT_EQ(posix_spawnp(&started, sleep, nullptr, nullptr, argv, environ), 0);

  copy.reset();
  EXPECT_TRUE(InstanceGuard(kInstanceLockName, Private()).HoldsLock());

  kill(started, SIGKILL);
  waitpid(started, nullptr, 0);
}

struct PlaceCase {
  const char* name;
  std::function<void(const fs::path& runtime)> prepare;
  bool usesRuntimeFolder;
};

class InstanceLockPlaceTest : public InstanceGuardTest,
                              public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(InstanceLockPlaceTest, ThePrivateRuntimeFolderOrElseAPerUserFileInTheSharedOne) {
  GetParam().prepare(runtime);
  const fs::path expected =
      GetParam().usesRuntimeFolder ? runtime / "KALVERO_ASSISTENTE_ARGOX.lock" : SharedLock();
  EXPECT_EQ(InstanceLockFile(kInstanceLockName, Private()), expected);
  EXPECT_TRUE(InstanceGuard(kInstanceLockName, Private()).HoldsLock());
  EXPECT_TRUE(fs::is_regular_file(expected));
}

const PlaceCase kPlaces[] = {
    {"PrivateRuntimeFolder", [](const fs::path&) {}, true},
    {"MissingRuntimeFolder", [](const fs::path& runtime) { fs::remove(runtime); }, false},
    {"RuntimeFolderOthersMayWrite",
     [](const fs::path& runtime) { fs::permissions(runtime, fs::perms::all); }, false},
    {"RuntimeFolderIsALink",
     [](const fs::path& runtime) {
       fs::rename(runtime, runtime.string() + "-real");
       fs::create_directory_symlink(runtime.string() + "-real", runtime);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Place, InstanceLockPlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceGuardTest, ARelativeOrEmptyRuntimeFolderFallsBackToTheSharedFolder) {
  for (const fs::path& runtimeFolder : {fs::path(), fs::path("runtime")}) {
    EXPECT_EQ(InstanceLockFile(kInstanceLockName, {runtimeFolder, shared}), SharedLock());
  }
}

TEST_F(InstanceGuardTest, ARuntimeFolderOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  ASSERT_EQ(chown(runtime.c_str(), kOtherUser, kOtherGroup), 0);
  EXPECT_EQ(InstanceLockFile(kInstanceLockName, Private()), SharedLock());
}

// What another user could plant at this user's lock file name in the shared folder.
TEST_F(InstanceGuardTest, APlantedLinkIsNeitherFollowedNorTakenForAnotherCopy) {
  const fs::path victim = temp.path() / "victim";
  fs::create_symlink(victim, SharedLock());

  const InstanceGuard guard(kInstanceLockName, SharedOnly());

  EXPECT_TRUE(guard.AnotherCopyRuns());
  EXPECT_EQ(guard.Problem(),
            "o arquivo de trava " + SharedLock().string() + " é um link simbólico");
  EXPECT_FALSE(fs::exists(victim));
}

TEST_F(InstanceGuardTest, APlantedFileOfAnotherUserOrWithTwoNamesIsNotUsed) {
  const std::string problem =
      "o arquivo de trava " + SharedLock().string() + " não é um arquivo comum só deste usuário";
  const fs::path elsewhere = temp.path() / "elsewhere";
  testing::WriteFile(elsewhere, "");
  fs::create_hard_link(elsewhere, SharedLock());
  EXPECT_EQ(InstanceGuard(kInstanceLockName, SharedOnly()).Problem(), problem);

  if (geteuid() != 0) return;  // only root can give a file to another user
  fs::remove(SharedLock());
  testing::WriteFile(SharedLock(), "");
  ASSERT_EQ(chown(SharedLock().c_str(), kOtherUser, kOtherGroup), 0);
  const InstanceGuard guard(kInstanceLockName, SharedOnly());
  EXPECT_TRUE(guard.AnotherCopyRuns());
  EXPECT_EQ(guard.Problem(), problem);
}

}  // namespace
}  // namespace kalvero
