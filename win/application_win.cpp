#include "win/application_win.h"

#include <windows.h>
#include <ole2.h>

#include <memory>
#include <utility>

#include "win/dialogs_win.h"
#include "win/event_loop_win.h"
#include "win/program_win.h"

namespace kalvero {

namespace {

// OLE initialised on this thread, single-threaded, for the object's life: the new-style folder
// browser needs it.
class OleScope {
 public:
  OleScope() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleScope() {
    if (initialised_) OleUninitialize();
  }
  OleScope(const OleScope&) = delete;
  OleScope& operator=(const OleScope&) = delete;

 private:
  bool initialised_;
};

}  // namespace

int RunApplication(ApplicationOptions options) {
  const OleScope ole;
  // The application title is the fixed kApplicationTitle of the window caption and the error
  // boxes, and nothing ever shows the window at start-up: it is built hidden.
  EventLoop loop;
  std::unique_ptr<Win32Program> program;
  const ErrorBoxSink errorBox = options.program.errorBox;
  // Building the shell starts the monitor timer.
  Guarded(errorBox,
          [&] { program = std::make_unique<Win32Program>(loop, std::move(options.program)); });
  if (!program) return 0;
  program->Programa().Start();
  if (options.beforeEventLoop) options.beforeEventLoop(*program);
  loop.Run();
  // The window and its components go before OLE does.
  program.reset();
  return 0;
}

}  // namespace kalvero
