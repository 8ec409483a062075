// The program's entry: kalvero Monitor Argox. Brings up the main window hidden with the version,
// the status "Dormindo" and the monitored folder, and runs the event loop until the window is
// closed.
#include <windows.h>
#include <ole2.h>

#include <memory>

#include "monitor/status.h"
#include "shell/UnPrincipal_win.h"
#include "shell/dialogs_win.h"
#include "shell/event_loop_win.h"

// The program reads no command line, so the narrow entry point serves.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace kalvero;
  // OLE in a single-threaded apartment on the interface thread from start to end: the new-style
  // folder browser needs it.
  const HRESULT ole = OleInitialize(nullptr);
  {
    EventLoop loop;
    std::unique_ptr<TfrmPrincipal> frmPrincipal;
    Guarded([&] { frmPrincipal = std::make_unique<TfrmPrincipal>(loop); });
    if (frmPrincipal) {
      Guarded([&] {
        frmPrincipal->MostrarVersao();
        frmPrincipal->Situacao().AtualizarSituacao(sitDormindo);
        frmPrincipal->CarregarPastaMonitorada();
      });
      loop.Run();
    }
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  return 0;
}
