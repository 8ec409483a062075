// The single-instance guard, within one process (one guard per copy) and across processes.
#include "support/instance_guard_win.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/utf16_win.h"
#include "tests/shell/tray/instance_guard_helper.h"
#include "tests/shell/tray/test_support.h"

namespace kalvero {
namespace {

using test::ChildProcess;
using test::UniqueName;

TEST(InstanceGuard, ProgramMutexHasItsFixedName) {
  EXPECT_STREQ(kInstanceMutexName, "KALVERO_ASSISTENTE_ARGOX");
}

// A refused guard that is still alive must not block a later copy. The second guard is a plain
// local that lives to the end of the test, while the first sits in an optional so that reset() can
// end it midway.
TEST(InstanceGuard, FirstCopyRunsAndASecondIsRefusedWithoutKeepingTheMutex) {
  const std::string name = UniqueName("kalvero-guard");
  std::optional<InstanceGuard> first(std::in_place, name);
  EXPECT_FALSE(first->AnotherCopyRuns());
  EXPECT_TRUE(first->HoldsMutex());

  const InstanceGuard second(name);
  EXPECT_TRUE(second.AnotherCopyRuns());
  EXPECT_FALSE(second.HoldsMutex()) << "a refused copy must let go of the mutex at once";

  // The first copy ends while the refused one still shows its warning: a new copy may run.
  first.reset();
  const InstanceGuard third(name);
  EXPECT_FALSE(third.AnotherCopyRuns());
  EXPECT_TRUE(third.HoldsMutex());
}

TEST(InstanceGuard, GuardThatCannotBeSetUpRefuses) {
  // Another kind of object already has the name: no mutex can be created or opened.
  const std::string name = UniqueName("kalvero-guard");
  // The event handle has to stay open while the guard is built, because a kernel object's name is
  // freed with its last handle. The guard then reports a running copy without holding a mutex.
  const Handle event(CreateEventW(nullptr, TRUE, FALSE, Widen(name).c_str()));
  ASSERT_TRUE(event);
  const InstanceGuard guard(name);
  EXPECT_TRUE(guard.AnotherCopyRuns());
  EXPECT_FALSE(guard.HoldsMutex());
}

TEST(InstanceGuard, JaEstaEmExecucaoKeepsTheMutexOfTheCopyThatRuns) {
  const std::string name = UniqueName("kalvero-guard");
  // The mutex outlives this call, so the order of the calls matters: only the first one may answer
  // false.
  EXPECT_FALSE(JaEstaEmExecucao(name));
  EXPECT_TRUE(JaEstaEmExecucao(name)) << "the first answer's mutex is still held";
  EXPECT_TRUE(JaEstaEmExecucao(name));
}

TEST(InstanceGuard, CopyStartedAfterTheFirstEndedRunsWhileARefusedCopyStillWaits) {
  const std::filesystem::path helper = test::TestProgramFolder() / L"instance_guard_helper.exe";
  const std::string name = UniqueName("kalvero-guard");
  const std::string decidedName = UniqueName("kalvero-decided");
  const std::string releaseName = UniqueName("kalvero-release");
  // "decided" resets itself once a wait has taken its signal, while "release" stays signalled once
  // set. Both must exist before a helper starts, since it opens them by name and exits with
  // kHelperUsage if it can't.
  const Handle decided(CreateEventW(nullptr, FALSE, FALSE, Widen(decidedName).c_str()));
  const Handle release(CreateEventW(nullptr, TRUE, FALSE, Widen(releaseName).c_str()));
  ASSERT_TRUE(decided && release);
  const DWORD patience = static_cast<DWORD>(test::kPatience.count());

  // This process is the first copy.
  std::optional<InstanceGuard> first(std::in_place, name);
  ASSERT_FALSE(first->AnotherCopyRuns());

  ChildProcess refused(helper, {name, decidedName, releaseName});
  // Without this wait the first guard could end before the helper has tried the mutex, and the
  // helper would then run instead of being refused.
  ASSERT_EQ(WaitForSingleObject(decided.get(), patience), WAIT_OBJECT_0);

  first.reset();
  ChildProcess third(helper, {name, decidedName, releaseName});
  // Finish returns when the third copy has exited, which is before "release" is set, so the
  // refused copy is still waiting when the third decides.
  const DWORD thirdExit = third.Finish().exitCode;

  SetEvent(release.get());
  EXPECT_EQ(refused.Finish().exitCode, static_cast<DWORD>(test::kHelperRefused));
  EXPECT_EQ(thirdExit, static_cast<DWORD>(test::kHelperRuns));
}

}  // namespace
}  // namespace kalvero
