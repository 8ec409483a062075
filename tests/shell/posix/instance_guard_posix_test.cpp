// The Linux single-instance guard: one copy per user whatever the session's environment says,
// released by the kernel however the copy ends, and not fooled by files another user plants.
#include "support/instance_guard_posix.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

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
  }
  InstanceLockPlace Private() const { return {runtime, cache}; }
  InstanceLockPlace CacheOnly() const { return {temp.path() / "no-runtime", cache}; }
  fs::path CacheLock() const { return cache / "KALVERO_ASSISTENTE_ARGOX.lock"; }

  testing::TempFolder temp;
  fs::path runtime = temp.path() / "runtime";
  fs::path cache = temp.path() / "home" / ".cache" / "kalveroMonitorArgox";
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

TEST_P(InstanceLockPlaceTest, TheUsersRuntimeFolderOrElseTheProgramsFolderInTheUsersCache) {
  GetParam().prepare(runtime);
  const fs::path expected =
      GetParam().usesRuntimeFolder ? runtime / "KALVERO_ASSISTENTE_ARGOX.lock" : CacheLock();
  EXPECT_EQ(InstanceLockFile(kInstanceLockName, Private()), expected);
  EXPECT_TRUE(InstanceGuard(kInstanceLockName, Private()).HoldsLock());
  EXPECT_TRUE(fs::is_regular_file(expected));
  EXPECT_EQ(fs::exists(cache), !GetParam().usesRuntimeFolder);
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

TEST_F(InstanceGuardTest, TheCacheFolderIsMadeForThisUserAlone) {
  ASSERT_TRUE(InstanceGuard(kInstanceLockName, CacheOnly()).HoldsLock());
  EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(CacheLock()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A cache folder open to others, or a link to a folder elsewhere, could be prepared by someone
// else: the guard refuses it rather than lock there.
TEST_F(InstanceGuardTest, ACacheFolderNotThisUsersAloneIsNotUsed) {
  fs::create_directories(cache);
  fs::permissions(cache, fs::perms::all);
  const InstanceGuard open(kInstanceLockName, CacheOnly());
  EXPECT_TRUE(open.AnotherCopyRuns());
  EXPECT_EQ(open.Problem(), "a pasta " + cache.string() + " não é só deste usuário");
  EXPECT_FALSE(fs::exists(CacheLock()));

  fs::remove(cache);
  const fs::path elsewhere = temp.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(elsewhere, cache);
  EXPECT_TRUE(InstanceGuard(kInstanceLockName, CacheOnly()).AnotherCopyRuns());
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// An account with no runtime folder and no home where anything can be made (a service account's
// /nonexistent) still runs one copy at a time: its lock is a name of its own that the kernel drops
// with the process.
TEST_F(InstanceGuardTest, AnAccountWithNoFolderOfItsOwnStillRunsOneCopyAtATime) {
  const std::string name = "KALVERO_TESTE_" + std::to_string(getpid());
  // A file where the home would be: nothing can be made below it, not even by root.
  const fs::path notAHome = temp.path() / "not-a-home";
  testing::WriteFile(notAHome, "");
  const struct {
    const char* what;
    InstanceLockPlace place;
  } cases[] = {
      {"no home", {temp.path() / "no-runtime", {}}},
      {"a home where nothing can be made",
       {temp.path() / "no-runtime", notAHome / ".cache" / "kalveroMonitorArgox"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const InstanceGuard first(name, c.place);
      ASSERT_TRUE(first.HoldsLock()) << first.Problem();
      const InstanceGuard second(name, c.place);
      EXPECT_TRUE(second.AnotherCopyRuns());
      EXPECT_EQ(second.Problem(), "") << "another copy of this user, not a failure";
    }
    EXPECT_TRUE(InstanceGuard(name, c.place).HoldsLock()) << "released with the first copy";
  }
}

TEST_F(InstanceGuardTest, ARuntimeFolderOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  ASSERT_EQ(chown(runtime.c_str(), kOtherUser, kOtherGroup), 0);
  EXPECT_EQ(InstanceLockFile(kInstanceLockName, Private()), CacheLock());
}

// The place comes from the user id and the password database: the sessions of one user (a
// desktop, an ssh login, a service) name different runtime folders and homes in their
// environments, and every one of them must find the same lock. Never in /tmp, where any user
// could create the file first.
TEST(UserLockPlace, DependsOnTheUserAloneAndIsNeverInTheTemporaryFolder) {
  const InstanceLockPlace place = UserLockPlace();
  EXPECT_EQ(place.runtimeFolder, fs::path("/run/user") / std::to_string(geteuid()));
  EXPECT_EQ(place.cacheFolder.filename(), "kalveroMonitorArgox");
  EXPECT_EQ(place.cacheFolder.parent_path().filename(), ".cache");

  struct Environment {
    const char* runtime;
    const char* home;
  };
  const Environment environments[] = {
      {nullptr, nullptr}, {"/tmp", "/tmp"}, {"/run/user/0", "/root"}, {"relative", "elsewhere"}};
  const char* const names[] = {"XDG_RUNTIME_DIR", "HOME"};
  std::optional<InstanceLockPlace> first;
  for (const Environment& environment : environments) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // In a child: the test process's environment stays as it was.
      const char* const values[] = {environment.runtime, environment.home};
      for (std::size_t i = 0; i < std::size(names); ++i) {
        if (values[i]) {
          setenv(names[i], values[i], 1);
        } else {
          unsetenv(names[i]);
        }
      }
      const InstanceLockPlace there = UserLockPlace();
      _exit(there.runtimeFolder == place.runtimeFolder && there.cacheFolder == place.cacheFolder
                ? 0
                : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "XDG_RUNTIME_DIR=" << (environment.runtime ? environment.runtime : "(unset)")
        << " HOME=" << (environment.home ? environment.home : "(unset)");
  }
}

// What could stand at the lock file's name in the cache folder.
TEST_F(InstanceGuardTest, APlantedLinkIsNeitherFollowedNorTakenForAnotherCopy) {
  const fs::path victim = temp.path() / "victim";
  ASSERT_TRUE(InstanceGuard(kInstanceLockName, CacheOnly()).HoldsLock());
  fs::remove(CacheLock());
  fs::create_symlink(victim, CacheLock());

  const InstanceGuard guard(kInstanceLockName, CacheOnly());

  EXPECT_TRUE(guard.AnotherCopyRuns());
  EXPECT_EQ(guard.Problem(), "o arquivo de trava " + CacheLock().string() + " é um link simbólico");
  EXPECT_FALSE(fs::exists(victim));
}

TEST_F(InstanceGuardTest, APlantedFileOfAnotherUserOrWithTwoNamesIsNotUsed) {
  const std::string problem =
      "o arquivo de trava " + CacheLock().string() + " não é um arquivo comum só deste usuário";
  const fs::path elsewhere = temp.path() / "elsewhere";
  testing::WriteFile(elsewhere, "");
  ASSERT_TRUE(InstanceGuard(kInstanceLockName, CacheOnly()).HoldsLock());
  fs::remove(CacheLock());
  fs::create_hard_link(elsewhere, CacheLock());
  EXPECT_EQ(InstanceGuard(kInstanceLockName, CacheOnly()).Problem(), problem);

  if (geteuid() != 0) return;  // only root can give a file to another user
  fs::remove(CacheLock());
  testing::WriteFile(CacheLock(), "");
  ASSERT_EQ(chown(CacheLock().c_str(), kOtherUser, kOtherGroup), 0);
  const InstanceGuard guard(kInstanceLockName, CacheOnly());
  EXPECT_TRUE(guard.AnotherCopyRuns());
  EXPECT_EQ(guard.Problem(), problem);
}

}  // namespace
}  // namespace kalvero
