// The unit UnPrincipal in Qt: the program's one window, frmPrincipal. It draws the version line,
// the live status, the monitored folder and the buttons, and forwards its events to the program
// layer (MainWindowEvents); it decides nothing itself. Its pages and controls are the window's
// design (program/window_design.h), placed in Qt's 96-DPI logical pixels and scaled to the
// desktop's font (program/design_scale.h); here each kind becomes a widget.
#pragma once

#include <QIcon>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "program/design_scale.h"
#include "program/program_ports.h"
#include "program/window_design.h"

class QCloseEvent;
class QTabWidget;

namespace kalvero {

// The object name of the main window (the design's name), which tests and outside tools find.
inline constexpr char kNomeFrmPrincipal[] = "frmPrincipal";

// The window's controls, by design name (program/window_design.h); they belong to the window.
// Each has its design name as object name.
struct TfrmPrincipalQtControls : WindowControls<QWidget*> {
  QTabWidget* pcPrincipal = nullptr;
};

// The design at the desktop's font (QApplication's, the one Qt's own dialogs and menus use), no
// larger than lets `window` with its margins and title bar fit its screen; Qt itself scales every
// logical pixel to the screen's dots per inch.
DesignScale DesktopDesignScale(const QWidget& window);

class TfrmPrincipalQt final : public QWidget, public MainWindowView {
 public:
  // Builds the window hidden with all its controls, its design at `scale` (by default at the
  // desktop's font).
  explicit TfrmPrincipalQt(std::optional<DesignScale> scale = std::nullopt);
  TfrmPrincipalQt(const TfrmPrincipalQt&) = delete;
  TfrmPrincipalQt& operator=(const TfrmPrincipalQt&) = delete;

  // Where the window's events go; null: nowhere.
  void SetEvents(MainWindowEvents* events) { events_ = events; }
  const TfrmPrincipalQtControls& Controls() const { return controls_; }
  const DesignScale& Scale() const { return scale_; }
  // The application icon, as the window and the tray show it.
  const QIcon& AppIcon() const { return appIcon_; }

  // MainWindowView.
  void ShowStatusText(const std::string& text) override;
  void RepaintNow() override;
  void ShowVersionLine(const std::string& line) override;
  void ShowMonitoredFolder(const std::string& folder) override;
  // On two lines when one is too short; shorter still, the name loses its middle, and the label's
  // tip reads the sentence whole.
  void ShowPrintTarget(const std::string& sentence) override;
  void ShowPrinterChoices(const std::vector<std::string>& descriptions) override;
  void ShowPorta(const std::string& porta) override;
  std::string PortaTyped() override;
  // A refused choice is told in dark red, so it is not read as done.
  void ShowPortaMessage(const std::string& text, bool problem) override;
  void ShowInFront() override;
  void HideWindow() override;
  void ShowHistory(const std::vector<HistoryRow>& rows) override;
  void ShowReprintable(const std::vector<ReprintableLabel>& labels) override;
  std::optional<std::size_t> SelectedReprintable() override;
  void ShowHistoryPage() override;
  // Linux asks no question before the session ends (it sends SIGTERM, which ends the program as
  // "Sair" does): nothing to hold.
  void HoldSessionEnd(const std::string&) override {}
  void ReleaseSessionEnd() override {}

 protected:
  // Closing only asks the program to end; the window goes with its owner.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CriarComponentes();
  // The widest line of Label1.
  int LarguraLabel1() const { return scale_(window_design::kLabel1Widest); }
  // The history row chosen, if any, and its whole text under the list.
  std::optional<std::size_t> RegistroEscolhido() const;
  void MostrarRegistroEscolhido();
  // Passes an event on to the program, if it listens. The program's handlers report their own
  // errors; nothing may cross Qt's event dispatch.
  template <typename Event>
  void Forward(Event&& event) noexcept;

  DesignScale scale_;
  TfrmPrincipalQtControls controls_;
  QIcon appIcon_;
  MainWindowEvents* events_ = nullptr;
  // The names lvReimpressao shows, in its order: the selection follows the name, not the row.
  std::vector<ReprintableLabel> reimpressao_;
  // lvHistorico's rows, in its order: the chosen one is read whole under the list.
  std::vector<HistoryRow> linhasHistorico_;
};

}  // namespace kalvero
