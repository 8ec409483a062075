// The unit UnPrincipal: the program's one window, frmPrincipal, in Win32. It draws the version
// line, the live status, the monitored folder and the buttons, and forwards its events to the
// program layer (MainWindowEvents); it decides nothing itself. Its pages and controls are the
// window's design (program/window_design.h); here each kind becomes a Win32 control.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "program/program_ports.h"
#include "program/window_design.h"
#include "support/handle_win.h"
#include "win/controls_win.h"
#include "win/dialogs_win.h"
#include "win/window_parts_win.h"

namespace kalvero {

// Window class and caption of the main window.
inline constexpr wchar_t kClasseFrmPrincipal[] = L"TfrmPrincipal";
// Window class of a tab page, the parent of the page's controls.
inline constexpr wchar_t kClasseTabSheet[] = L"TTabSheet";

// The id of the monitor timer's WM_TIMER.
inline constexpr UINT_PTR kIdTimerMonitorArgox = 1;

// The dots per inch the window's design sizes are given for; other settings scale them.
inline constexpr int kDpiDoProjeto = window_design::kDpi;

struct TfrmPrincipalOptions {
  // Dots per inch the window is built for; 0: the screen's setting.
  int dpi = 0;
  // Where the errors of the window's own handlers go; empty: the error box.
  ErrorBoxSink errorBox;
};

// The window's controls, by design name (program/window_design.h); they belong to the window and
// go with it. The group box only frames the controls marked "in GroupBox34": like the box, they
// are children of TabSheet1, placed at the box's offset.
struct TfrmPrincipalControls : WindowControls<HWND> {
  HWND pcPrincipal = nullptr;  // the page control's tab strip
  HWND hint = nullptr;         // the tooltip window of spPastaMonitorArgox and Label1
};

class TfrmPrincipal final : public MainWindowView {
 public:
  // Builds the window hidden with all its controls. Throws std::runtime_error when the window
  // cannot be made.
  explicit TfrmPrincipal(TfrmPrincipalOptions options = {});
  // Destroys the window, if it still exists, without reporting it as an event.
  ~TfrmPrincipal() override { Destroy(); }
  TfrmPrincipal(const TfrmPrincipal&) = delete;
  TfrmPrincipal& operator=(const TfrmPrincipal&) = delete;

  // Where the window's events go; null: nowhere.
  void SetEvents(MainWindowEvents* events) { events_ = events; }
  // A window of this process that takes the foreground first when this one is brought to the
  // front: the process then owns the foreground and may hand it on (the tray icon's window,
  // which had it while its menu was open).
  void SetForegroundRelay(HWND window) { foregroundRelay_ = window; }

  // Destroys the window now, if it still exists, without reporting it as an event: its owner is
  // ending the program.
  void Destroy();

  // Null once the window has been destroyed.
  HWND Handle() const { return handle_; }
  const TfrmPrincipalControls& Controls() const { return controls_; }
  int Dpi() const { return dpi_; }
  // The application icon at the small size, as the tray shows it.
  HICON SmallIcon() const { return icones_.small.get(); }

  // MainWindowView.
  void ShowStatusText(const std::string& text) override;
  void RepaintNow() override;
  void ShowVersionLine(const std::string& line) override;
  void ShowMonitoredFolder(const std::string& folder) override;
  void ShowPrintTarget(const std::string& sentence) override;
  void ShowPrinterChoices(const std::vector<std::string>& descriptions) override;
  void ShowPorta(const std::string& porta) override;
  std::string PortaTyped() override;
  void ShowPortaMessage(const std::string& text, bool problem) override;
  void ShowInFront() override;
  void HideWindow() override;
  void ShowHistory(const std::vector<HistoryRow>& rows) override;
  void ShowReprintable(const std::vector<ReprintableLabel>& labels) override;
  std::optional<std::size_t> SelectedReprintable() override;
  void ShowHistoryPage() override;
  void SelectHistoryEntry(std::size_t index) override;
  void ShowControlPage() override;
  void HoldSessionEnd(const std::string& reason) override;
  void ReleaseSessionEnd() override;

 private:
  friend struct WindowProcedure;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void CriarRecursos();
  void CriarJanela();
  void CriarComponentes();
  int Escalar(int designValue) const;
  RECT Escalar(const DesignBounds& bounds, POINT offset) const;

  // Shows the page the tab strip selected and hides the others.
  void MostrarPagina(int index);
  // Message handlers.
  void FormCommand(int id, int code);
  LRESULT FormCtlColorStatic(HDC dc, HWND control);
  void FormActivate(bool active);
  // The tip of the history row under the mouse: its whole text, cut only to the buffer lent.
  void lvHistoricoInfoTip(NMLVGETINFOTIPW& request) const noexcept;
  // A report's chosen row and its opened rows, told to the program as its design names.
  void ReportNotify(const NMHDR& header);
  void InformarEscolha(const window_design::ControlDesign<HWND>& row);
  void AbrirLinha(const window_design::ControlDesign<HWND>& row, std::optional<std::size_t> index);
  // The history row chosen, if any, and its whole text under the list.
  std::optional<std::size_t> RegistroEscolhido() const;
  void MostrarRegistroEscolhido();
  // The buttons that act on a report's chosen row (ControlDesign::needsChoiceIn): enabled while
  // one is chosen.
  void AtualizarBotoes();
  // Passes an event on to the program, if it listens, inside the window procedure's boundary.
  template <typename Event>
  void Forward(Event&& event) noexcept;

  TfrmPrincipalOptions options_;
  int dpi_ = kDpiDoProjeto;

  // By role, in the order of the font and picture tables.
  std::vector<FontHandle> fontes_;
  std::vector<ImageListHandle> imagens_;
  AppIcons icones_;
  BrushHandle pincelCampo_;

  HWND handle_ = nullptr;
  TfrmPrincipalControls controls_;
  KeptFocus focoSalvo_;
  // The message line of "Impressora" tells of a refused choice: drawn in the problem colour.
  bool mensagemPortaProblema_ = false;
  bool destruindo_ = false;
  MainWindowEvents* events_ = nullptr;
  HWND foregroundRelay_ = nullptr;
  // The names lvReimpressao shows, in its order: the selection follows its name.
  std::vector<ReprintableLabel> reimpressao_;
  // The tips of lvHistorico's rows, in its order, as the rows were given.
  std::vector<std::wstring> dicasHistorico_;
  // lvHistorico's rows, in its order: the chosen one is read whole under the list.
  std::vector<HistoryRow> linhasHistorico_;
  // By the design's controls (in its order), the row of a report the program was last told is
  // chosen (-1: none).
  std::vector<int> escolhaInformada_;
};

}  // namespace kalvero
