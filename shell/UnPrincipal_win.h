// The unit UnPrincipal: the program's one window, frmPrincipal. It shows the version line, the
// live status of the label monitor and the monitored folder, and owns the monitor (its timer, its
// status indicator, the label job that reads the folder field at every pass, and the cycle) and
// the program's presence in the notification area: the tray icon and its menu.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "monitor/dispatch_win.h"
#include "support/handle_win.h"
#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "monitor/status.h"
#include "shell/dialogs_win.h"
#include "shell/event_loop_win.h"
#include "shell/instance_guard_win.h"
#include "shell/timer_win.h"
#include "shell/tray_win.h"

namespace kalvero {

// Window class and caption of the main window.
inline constexpr wchar_t kClasseFrmPrincipal[] = L"TfrmPrincipal";
// Window class of the tab page that carries the page's controls.
inline constexpr wchar_t kClasseTabSheet[] = L"TTabSheet";

// The folder browser's instruction and flags: only file-system folders can be confirmed, the
// new-style browser, no button for making a folder (BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE |
// BIF_NONEWFOLDERBUTTON).
inline constexpr char kTituloSelecaoPasta[] = "Selecione a pasta de monitoramento";
inline constexpr UINT kFlagsSelecaoPasta = 0x241;

// What a second copy of the program tells the user before it ends.
inline constexpr char kTextoJaEmExecucao[] = "O módulo Argox já está em execução.";

// The id of the monitor timer's WM_TIMER.
inline constexpr UINT_PTR kIdTimerMonitorArgox = 1;

// The dots per inch the window's design sizes are given for; other settings scale them.
inline constexpr int kDpiDoProjeto = 96;

// A control's place at the design's dots per inch, relative to its parent.
struct DesignBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Opens a folder in the file manager.
using FolderOpener = std::function<void(const std::string& folder)>;
// The shell's "open" on the folder with the normal show mode; the result is ignored.
void OpenInFileManager(const std::string& folder);

struct TfrmPrincipalOptions {
  std::chrono::milliseconds monitorInterval = kMonitorInterval;
  std::chrono::milliseconds statusPause = kStatusPause;
  CommandDispatcherOptions dispatcher;
  FolderBrowser folderBrowser = BrowseForFolder;
  FolderOpener folderOpener = OpenInFileManager;
  // The settings file; empty: the one beside the executable (NomeArquivoIni).
  std::filesystem::path settingsFile;
  // The file whose last-write time is the version; empty: the running executable.
  std::filesystem::path executable;
  // Dots per inch the window is built for; 0: the screen's setting.
  int dpi = 0;
  // The single-instance guard FormCreate asks; tests give their own mutex name or an answer.
  std::function<bool()> jaEstaEmExecucao = [] { return JaEstaEmExecucao(); };
  // How the tray icon talks to the notification area; empty: Shell_NotifyIconW.
  TrayIcon::ShellNotify trayNotify;
};

// The window's controls. They belong to the window and go with it. The group box only frames
// the five controls marked "in GroupBox34": like the box, they are children of TabSheet1, placed
// at the box's offset.
struct TfrmPrincipalControls {
  HWND pcPrincipal = nullptr;  // the page control's tab strip
  HWND TabSheet1 = nullptr;    // the page "Controle", parent of the page's controls
  HWND lblVersao = nullptr;
  HWND Bevel1 = nullptr;
  HWND GroupBox34 = nullptr;
  HWND Label152 = nullptr;                  // in GroupBox34
  HWND mskPastaLeituraArquivo = nullptr;    // in GroupBox34
  HWND spPastaMonitorArgox = nullptr;       // in GroupBox34
  HWND Label1 = nullptr;                    // in GroupBox34
  HWND btnAbrirPastaSelecionada = nullptr;  // in GroupBox34
  HWND Label12 = nullptr;
  HWND lblSituacao = nullptr;
  HWND Bevel3 = nullptr;
  HWND btnMinimizar = nullptr;
  HWND hint = nullptr;  // the tooltip window of spPastaMonitorArgox
};

namespace handle_detail {
inline void DestroyImageList(HIMAGELIST list) {
  ImageList_Destroy(list);
}
}  // namespace handle_detail
using ImageListHandle =
    UniqueHandle<HIMAGELIST, handle_detail::DestroyImageList, handle_detail::Null<HIMAGELIST>>;
using BrushHandle =
    UniqueHandle<HBRUSH, handle_detail::DeleteGdiObject, handle_detail::Null<HBRUSH>>;

class TfrmPrincipal final : public StatusView {
 public:
  // Builds the window hidden with all its controls, the tray icon (not yet visible) and its menu,
  // and switches the monitor timer on. The event loop gets the window for keyboard navigation.
  // Closing the window asks the loop to end; the window itself goes with this object, after the
  // loop has returned. Throws std::runtime_error when the window cannot be made.
  explicit TfrmPrincipal(EventLoop& loop, TfrmPrincipalOptions options = {});
  ~TfrmPrincipal() override;
  TfrmPrincipal(const TfrmPrincipal&) = delete;
  TfrmPrincipal& operator=(const TfrmPrincipal&) = delete;

  // Null once the window has been destroyed (closed).
  HWND Handle() const { return handle_; }
  const TfrmPrincipalControls& Controls() const { return controls_; }
  int Dpi() const { return dpi_; }

  StatusIndicator& Situacao() { return situacao_; }
  WindowTimer& TimerMonitorArgox() { return *timerMonitorArgox_; }
  MonitorCycle& Ciclo() { return *ciclo_; }
  TrayIcon& TrayIcon1() { return *trayIcon1_; }
  PopupMenu& PopupMenu1() { return *popupMenu1_; }

  // The creation handler, run once the window and its components exist: the single-instance
  // guard (a second copy warns, asks the program to end and does nothing else), then the version
  // line, the status "Dormindo", the stored folder, the timer and the tray icon. An error stops
  // it where it happens and travels on to the caller.
  void FormCreate();
  // From now on the tray's hide and show requests act on this window. Until then (during the
  // creation handler) they do nothing: the window stays hidden.
  void TornarJanelaPrincipal();

  // The monitored folder: the text of mskPastaLeituraArquivo, read by every pass.
  std::string PastaLeituraArquivo() const;

  // Fills lblVersao with the executable's last-write time and paints it at once.
  void MostrarVersao();
  // Fills the folder field from the settings file.
  void CarregarPastaMonitorada();
  // Lets the user choose the folder; a confirmed choice goes into the field and the settings
  // file. Throws SettingsError when the file cannot be written (the field keeps the choice).
  void SelecionarPastaMonitorada();

  // Handlers of the window's controls and timer; errors are left to the window procedure.
  void spPastaMonitorArgoxClick();
  void btnAbrirPastaSelecionadaClick();
  // Hides the window to the tray (once it is the main window) and makes the tray icon visible.
  void btnMinimizarClick();
  // The tray menu: show the window and bring it to the front; close the window.
  void SobreokalveroAssistente1Click();
  void Sair1Click();

  // The status label (StatusView).
  void ShowStatusText(const std::string& text) override;
  void RepaintNow() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept;

  void CriarJanela();
  void CriarComponentes();
  void CriarRecursos();
  void CriarBandeja();
  // Places are scaled; `offset` (pixels) is added to a place given relative to another control.
  HWND CriarControle(DWORD exStyle, const wchar_t* windowClass, const std::string& text,
                     DWORD style, HWND parent, int id, const DesignBounds& designBounds, HFONT font,
                     POINT offset = {0, 0});
  HWND CriarRotulo(const std::string& text, HWND parent, int id, POINT designOrigin, HFONT font,
                   POINT offset = {0, 0});
  HWND CriarBevel(HWND parent, int id, const DesignBounds& designBounds);
  void AjustarAoTexto(HWND label);
  int Escalar(int designValue) const;
  FontHandle CriarFonte(const wchar_t* face, int designHeight, bool bold) const;
  std::filesystem::path Executavel() const;

  // Message handlers.
  void FormCommand(int id, int code, HWND control);
  LRESULT FormCtlColorStatic(HDC dc, HWND control);
  void FormActivate(bool active);
  void FormClose();
  void FormEndSession(bool ending);
  void FormDestroy();
  void TrayIcon1Command(UINT id);
  void TimerMonitorArgoxTimer();

  EventLoop& loop_;
  TfrmPrincipalOptions options_;
  int dpi_ = kDpiDoProjeto;

  FontHandle fonteJanela_;
  FontHandle fonteGrupo_;
  FontHandle fonteGrupoNegrito_;
  FontHandle fonteSituacao_;
  FontHandle fonteSituacaoNegrito_;
  ImageListHandle imagemPasta_;
  ImageListHandle imagemMinimizar_;
  IconHandle iconeGrande_;
  IconHandle iconePequeno_;
  BrushHandle pincelCampo_;

  HWND handle_ = nullptr;
  TfrmPrincipalControls controls_;
  HWND focoSalvo_ = nullptr;
  bool destruindo_ = false;

  StatusIndicator situacao_;
  CommandDispatcher dispatcher_;
  LabelJob job_;
  std::optional<WindowTimer> timerMonitorArgox_;
  std::optional<MonitorCycle> ciclo_;
  // After the icons: the tray shows iconePequeno_ and goes first.
  std::optional<PopupMenu> popupMenu1_;
  std::optional<TrayIcon> trayIcon1_;
};

}  // namespace kalvero
