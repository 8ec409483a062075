#include "shell/application_win.h"

#include <windows.h>
#include <ole2.h>

#include <memory>
#include <utility>

#include "shell/dialogs_win.h"
#include "shell/event_loop_win.h"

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
  std::unique_ptr<TfrmPrincipal> frmPrincipal;
  // Building the window starts the monitor timer.
  Guarded([&] { frmPrincipal = std::make_unique<TfrmPrincipal>(loop, std::move(options.form)); });
  if (!frmPrincipal) return 0;
  // An error in the creation handler skips its remaining steps, not the start-up.
  Guarded([&] { frmPrincipal->FormCreate(); });
  frmPrincipal->TornarJanelaPrincipal();
  // Also in a second copy, which has already asked to end: its icon comes and goes with the
  // program, as the start-up always does this.
  Guarded([&] { frmPrincipal->TrayIcon1().SetVisible(true); });
  if (options.beforeEventLoop) options.beforeEventLoop(*frmPrincipal);
  loop.Run();
  // The window and its components go before OLE does.
  frmPrincipal.reset();
  return 0;
}

}  // namespace kalvero
