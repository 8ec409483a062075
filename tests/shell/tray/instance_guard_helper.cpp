#include <windows.h>

#include "support/handle_win.h"
#include "support/instance_guard_win.h"
#include "support/utf16_win.h"
#include "tests/shell/tray/instance_guard_helper.h"

namespace {
// Longest time a refused copy waits to be released, so a failing test leaves no process behind.
constexpr DWORD kLongestWaitMs = 30000;
}  // namespace

int main(int argc, char** argv) {
  using namespace kalvero;
  if (argc != 4) return test::kHelperUsage;
  const bool refused = JaEstaEmExecucao(argv[1]);
  const Handle decided(OpenEventW(EVENT_MODIFY_STATE, FALSE, Widen(argv[2]).c_str()));
  const Handle release(OpenEventW(SYNCHRONIZE, FALSE, Widen(argv[3]).c_str()));
  if (!decided || !release) return test::kHelperUsage;
  SetEvent(decided.get());
  if (!refused) return test::kHelperRuns;
  WaitForSingleObject(release.get(), kLongestWaitMs);
  return test::kHelperRefused;
}
