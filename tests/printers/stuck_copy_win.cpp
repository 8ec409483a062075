// stuck_copy.exe LABEL
// Hands LABEL to the parallel port through the Windows dispatcher and waits for the copy as long
// as the copy timeout allows: on a port that never answers it waits until it is killed, as the
// program does when it is ended by force in the middle of a print. Exits 0 when the label was
// printed, 1 on bad arguments, 2 otherwise.
#include <windows.h>

#include <filesystem>

#include "printers/deadline.h"
#include "printers/parallel_win.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 1;
  kalvero::CommandDispatcher dispatcher;
  const kalvero::DispatchResult result =
      dispatcher.Dispatch(std::filesystem::path(argv[1]), {}, kalvero::Deadline());
  return result.outcome == kalvero::DispatchOutcome::Printed ? 0 : 2;
}
