#include "shell/UnPrincipal_win.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cwchar>
#include <iterator>
#include <stdexcept>

#include "monitor/folder.h"
#include "support/utf16_win.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "shell/app_info.h"
#include "shell/message_dialog_win.h"
#include "shell/version_text.h"

namespace kalvero {

namespace {

// Texts of the window, as the user sees them.
constexpr char kTextoAba[] = "Controle";
constexpr char kTextoVersaoProjeto[] = "VERSÃO:";
constexpr char kTextoGrupo[] = "Monitoramento para Impressão de Etiquetas na Impressora Argox";
constexpr char kTextoPastaMonitorada[] = "Pasta sendo monitorada";
constexpr char kTextoPorta[] =
    "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.";
constexpr char kTextoAbrirPasta[] = "Abrir Pasta Monitorada";
constexpr char kTextoRotuloSituacao[] = "Situação:";
constexpr char kTextoSituacaoProjeto[] = "DORMINDO";
constexpr char kTextoMinimizar[] = "Minimizar";
constexpr char kDicaSelecionarPasta[] = "Selecionar a pasta monitorada";
constexpr char kErroCriarJanela[] = "Unable to create the main window";

// Fonts: the window's, and the classic dialog font of the group box and the status line. Heights
// in pixels at the design's dots per inch (negative: character height without internal leading).
constexpr wchar_t kFonteJanela[] = L"Tahoma";
constexpr wchar_t kFonteClassica[] = L"MS Sans Serif";
constexpr int kAlturaFonteJanela = -11;
constexpr int kAlturaFonteGrupo = -11;
constexpr int kAlturaFonteSituacao = -16;

// Client area at the design's dots per inch.
constexpr int kLarguraCliente = 579;
constexpr int kAlturaCliente = 298;

// The folder field's background: silver.
constexpr COLORREF kCorCampo = RGB(192, 192, 192);
// The key colour of the button pictures: these pixels are transparent.
constexpr COLORREF kCorTransparente = RGB(255, 0, 255);
// Sizes of the button pictures.
constexpr int kLadoImagemPasta = 20;
constexpr int kLadoImagemMinimizar = 16;
// Gaps beside a button's picture: from the button's left edge, and between picture and text.
constexpr int kMargemImagem = 4;
// Longest regional separator setting Windows keeps, terminating null included, with room to
// spare; a longer answer counts as unreadable.
constexpr int kTamanhoSeparador = 16;

// Control ids; kept clear of IDOK and IDCANCEL, which keyboard navigation sends for Enter and
// Escape.
enum IdControle : int {
  idPcPrincipal = 100,
  idTabSheet1,
  idLblVersao,
  idBevel1,
  idGroupBox34,
  idLabel152,
  idMskPastaLeituraArquivo,
  idSpPastaMonitorArgox,
  idLabel1,
  idBtnAbrirPastaSelecionada,
  idLabel12,
  idLblSituacao,
  idBevel3,
  idBtnMinimizar,
};

// Design bounds (left, top, width, height) at the design's dots per inch, relative to the parent.
constexpr DesignBounds kLimitesLblVersao{144, 7, 225, 13};
constexpr DesignBounds kLimitesBevel1{0, 29, 633, 6};
constexpr DesignBounds kLimitesGroupBox34{5, 41, 563, 144};
// The group box's controls, relative to the group box.
constexpr POINT kOrigemLabel152{11, 17};
constexpr DesignBounds kLimitesMsk{11, 36, 511, 21};
constexpr DesignBounds kLimitesSp{528, 36, 25, 21};
constexpr POINT kOrigemLabel1{11, 73};
constexpr DesignBounds kLimitesBtnAbrir{11, 111, 158, 25};
constexpr POINT kOrigemLabel12{5, 202};
constexpr POINT kOrigemLblSituacao{93, 202};
constexpr DesignBounds kLimitesBevel3{0, 235, 600, 4};
constexpr DesignBounds kLimitesBtnMinimizar{416, 242, 147, 25};

HINSTANCE Instancia() {
  return GetModuleHandleW(nullptr);
}

int DpiDaTela() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDpiDoProjeto;
}

std::wstring TextoDe(HWND window) {
  if (!window) return {};
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// Messages that the controls send to their parent; the page passes them on to the main window,
// which handles them all.
bool ParaAJanelaPrincipal(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return true;
    default:
      return false;
  }
}

LRESULT Encaminhar(HWND container, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(GetAncestor(container, GA_ROOT), message, wParam, lParam);
}

LRESULT CALLBACK TabSheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (ParaAJanelaPrincipal(message)) return Encaminhar(window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A bevel: one lowered (etched) line along the top edge of its area.
LRESULT CALLBACK BevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR) noexcept {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &client, EDGE_ETCHED, BF_TOP);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, BevelProc, id);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

bool SobOCursor(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

// A push button that never takes the keyboard focus: it follows the mouse itself instead of
// letting the button focus itself on a press, and reports the click to its parent as usual.
LRESULT CALLBACK BotaoSemFocoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR) noexcept {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(window);
      SendMessageW(window, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() != window) break;
      SendMessageW(window, BM_SETSTATE, SobOCursor(window, lParam), 0);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) {
        const bool clicked = SobOCursor(window, lParam);
        ReleaseCapture();
        if (clicked) {
          SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                       reinterpret_cast<LPARAM>(window));
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      SendMessageW(window, BM_SETSTATE, FALSE, 0);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, BotaoSemFocoProc, id);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void RegistrarClasse(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = Instancia();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error(kErroCriarJanela);
  }
}

// The pictures of a bitmap strip of `count` square images, with the key colour transparent.
ImageListHandle CarregarImagens(int resource, int side, int count) {
  const BitmapHandle strip(static_cast<HBITMAP>(
      LoadImageW(Instancia(), MAKEINTRESOURCEW(resource), IMAGE_BITMAP, 0, 0, 0)));
  ImageListHandle list(ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK, count, 0));
  if (strip && list) ImageList_AddMasked(list.get(), strip.get(), kCorTransparente);
  return list;
}

// A button image list holds one picture per state (normal, hot, pressed, disabled, defaulted,
// stylus hot). The "Minimizar" strip has two: normal for every state but disabled.
ImageListHandle ImagensPorEstado(const ImageListHandle& strip, int side) {
  constexpr int kNormal = 0;
  constexpr int kDesabilitada = 1;
  constexpr int kEstadosPorImagem[] = {kNormal, kNormal, kNormal, kDesabilitada, kNormal, kNormal};
  ImageListHandle list(ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK,
                                        static_cast<int>(std::size(kEstadosPorImagem)), 0));
  if (!list || !strip || ImageList_GetImageCount(strip.get()) <= kDesabilitada) return list;
  for (const int image : kEstadosPorImagem) {
    const IconHandle icon(ImageList_GetIcon(strip.get(), image, ILD_NORMAL));
    ImageList_AddIcon(list.get(), icon.get());
  }
  return list;
}

void DefinirImagens(HWND button, const ImageListHandle& list, UINT alignment) {
  BUTTON_IMAGELIST images{};
  images.himl = list.get();
  if (alignment == BUTTON_IMAGELIST_ALIGN_LEFT) {
    images.margin.left = kMargemImagem;
    images.margin.right = kMargemImagem;
  }
  images.uAlign = alignment;
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
}

// A regional setting of the user (UTF-8); `whenUnreadable` when Windows cannot tell.
std::string ConfiguracaoRegional(LCTYPE setting, char whenUnreadable) {
  wchar_t value[kTamanhoSeparador];
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, setting, value, kTamanhoSeparador);
  if (length <= 0) return std::string(1, whenUnreadable);
  return Narrow(std::wstring_view(value, static_cast<std::size_t>(length - 1)));
}

std::string LinhaDeVersao(const std::filesystem::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME local;
  SYSTEMTIME time;
  // The offset in force now, whatever it was at the file's date.
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &time)) {
    return std::string(kVersionUnavailable);
  }
  return VersionLine({time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute},
                     ConfiguracaoRegional(LOCALE_SDATE, kStandardDateSeparator),
                     ConfiguracaoRegional(LOCALE_STIME, kStandardTimeSeparator));
}

}  // namespace

void OpenInFileManager(const std::string& folder) {
  ShellExecuteW(nullptr, L"open", Widen(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

TfrmPrincipal::TfrmPrincipal(EventLoop& loop, TfrmPrincipalOptions options)
    : loop_(loop),
      options_(std::move(options)),
      situacao_(*this, loop, options_.statusPause),
      dispatcher_(loop, options_.dispatcher),
      job_([this] { return PastaLeituraArquivo(); }, situacao_, dispatcher_) {
  dpi_ = options_.dpi > 0 ? options_.dpi : DpiDaTela();
  try {
    CriarRecursos();
    CriarJanela();
    CriarComponentes();
    CriarBandeja();
  } catch (...) {
    destruindo_ = true;
    if (handle_) DestroyWindow(handle_);
    throw;
  }
  timerMonitorArgox_.emplace(handle_, kIdTimerMonitorArgox, options_.monitorInterval);
  ciclo_.emplace(*timerMonitorArgox_, situacao_, job_);
  loop_.SetDialogWindow(handle_);
  // The monitor runs from the moment the window and its controls exist.
  Guarded([&] { timerMonitorArgox_->SetEnabled(true); });
}

TfrmPrincipal::~TfrmPrincipal() {
  // Destroyed by its owner, the program is already ending: no request to end is posted. The
  // window takes the tray icon out of the notification area and its timer with it.
  destruindo_ = true;
  if (handle_) DestroyWindow(handle_);
}

int TfrmPrincipal::Escalar(int designValue) const {
  return MulDiv(designValue, dpi_, kDpiDoProjeto);
}

FontHandle TfrmPrincipal::CriarFonte(const wchar_t* face, int designHeight, bool bold) const {
  LOGFONTW font{};
  font.lfHeight = Escalar(designHeight);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return FontHandle(CreateFontIndirectW(&font));
}

void TfrmPrincipal::CriarRecursos() {
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                     ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);

  fonteJanela_ = CriarFonte(kFonteJanela, kAlturaFonteJanela, false);
  fonteGrupo_ = CriarFonte(kFonteClassica, kAlturaFonteGrupo, false);
  fonteGrupoNegrito_ = CriarFonte(kFonteClassica, kAlturaFonteGrupo, true);
  fonteSituacao_ = CriarFonte(kFonteClassica, kAlturaFonteSituacao, false);
  fonteSituacaoNegrito_ = CriarFonte(kFonteClassica, kAlturaFonteSituacao, true);

  imagemPasta_ = CarregarImagens(IDB_FOLDER, kLadoImagemPasta, 1);
  imagemMinimizar_ = ImagensPorEstado(CarregarImagens(IDB_MINIMIZAR, kLadoImagemMinimizar, 2),
                                      kLadoImagemMinimizar);

  iconeGrande_.reset(
      static_cast<HICON>(LoadImageW(Instancia(), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
  iconePequeno_.reset(static_cast<HICON>(LoadImageW(Instancia(), MAKEINTRESOURCEW(IDI_APP),
                                                    IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), 0)));
  pincelCampo_.reset(CreateSolidBrush(kCorCampo));
}

void TfrmPrincipal::CriarJanela() {
  RegistrarClasse(kClasseFrmPrincipal, WindowProc);
  RegistrarClasse(kClasseTabSheet, TabSheetProc);

  // A fixed single border with only the system menu and its close box.
  constexpr DWORD kEstilo = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD kEstiloEstendido = WS_EX_CONTROLPARENT;
  RECT bounds{0, 0, Escalar(kLarguraCliente), Escalar(kAlturaCliente)};
  AdjustWindowRectEx(&bounds, kEstilo, FALSE, kEstiloEstendido);
  // Windows places it where it puts a new top-level window; it is not shown.
  CreateWindowExW(kEstiloEstendido, kClasseFrmPrincipal, Widen(kApplicationTitle).c_str(), kEstilo,
                  CW_USEDEFAULT, CW_USEDEFAULT, bounds.right - bounds.left,
                  bounds.bottom - bounds.top, nullptr, nullptr, Instancia(), this);
  if (!handle_) throw std::runtime_error(kErroCriarJanela);
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconeGrande_.get()));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconePequeno_.get()));
}

void TfrmPrincipal::CriarBandeja() {
  popupMenu1_.emplace(CreateTrayPopupMenu());
  trayIcon1_.emplace(loop_, options_.trayNotify);
  trayIcon1_->SetHint(kApplicationTitle);
  trayIcon1_->SetIcon(iconePequeno_.get());
  trayIcon1_->SetPopupMenu(&*popupMenu1_);
  trayIcon1_->SetOnCommand([this](UINT id) { TrayIcon1Command(id); });
  // Not visible yet, and no main window yet: FormCreate and the program's start see to both.
}

HWND TfrmPrincipal::CriarControle(DWORD exStyle, const wchar_t* windowClass,
                                  const std::string& text, DWORD style, HWND parent, int id,
                                  const DesignBounds& designBounds, HFONT font, POINT offset) {
  const HWND control =
      CreateWindowExW(exStyle, windowClass, Widen(text).c_str(), style,
                      offset.x + Escalar(designBounds.left), offset.y + Escalar(designBounds.top),
                      Escalar(designBounds.width), Escalar(designBounds.height), parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instancia(), nullptr);
  if (!control) throw std::runtime_error(kErroCriarJanela);
  if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

HWND TfrmPrincipal::CriarRotulo(const std::string& text, HWND parent, int id, POINT designOrigin,
                                HFONT font, POINT offset) {
  const HWND label =
      CriarControle(0, WC_STATICW, text, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                    parent, id, DesignBounds{designOrigin.x, designOrigin.y, 0, 0}, font, offset);
  AjustarAoTexto(label);
  return label;
}

HWND TfrmPrincipal::CriarBevel(HWND parent, int id, const DesignBounds& designBounds) {
  const HWND bevel = CriarControle(0, WC_STATICW, "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, parent,
                                   id, designBounds, nullptr);
  // The static makes an etched line a sunken edge two pixels high; the bevel keeps its whole
  // area and draws the line along its top edge itself.
  SetWindowLongPtrW(bevel, GWL_EXSTYLE,
                    GetWindowLongPtrW(bevel, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_STATICEDGE});
  SetWindowPos(bevel, nullptr, Escalar(designBounds.left), Escalar(designBounds.top),
               Escalar(designBounds.width), Escalar(designBounds.height),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetWindowSubclass(bevel, BevelProc, 0, 0);
  return bevel;
}

void TfrmPrincipal::AjustarAoTexto(HWND label) {
  const std::wstring text = TextoDe(label);
  const HDC dc = GetDC(label);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT size{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &size,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  // The left edge stays where it is.
  SetWindowPos(label, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmPrincipal::CriarComponentes() {
  auto& c = controls_;
  const HFONT janela = fonteJanela_.get();
  const HFONT classica = fonteGrupo_.get();

  c.pcPrincipal = CriarControle(
      0, WC_TABCONTROLW, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, handle_,
      idPcPrincipal, DesignBounds{0, 0, kLarguraCliente, kAlturaCliente}, janela);
  std::wstring aba = Widen(kTextoAba);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = aba.data();
  SendMessageW(c.pcPrincipal, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  SendMessageW(c.pcPrincipal, TCM_SETCURSEL, 0, 0);

  // The page covers the tab control's display area. It lies above the tab strip, so the strip
  // comes last in the keyboard order, which cycles: strip, btnMinimizar, btnAbrirPastaSelecionada.
  RECT pagina;
  GetClientRect(c.pcPrincipal, &pagina);
  TabCtrl_AdjustRect(c.pcPrincipal, FALSE, &pagina);
  // It paints under its controls too: the group box draws only its frame and caption.
  c.TabSheet1 = CreateWindowExW(
      WS_EX_CONTROLPARENT, kClasseTabSheet, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
      pagina.left, pagina.top, pagina.right - pagina.left, pagina.bottom - pagina.top, handle_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(idTabSheet1)), Instancia(), nullptr);
  if (!c.TabSheet1) throw std::runtime_error(kErroCriarJanela);
  SetWindowPos(c.TabSheet1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const HWND page = c.TabSheet1;

  c.lblVersao = CriarControle(0, WC_STATICW, kTextoVersaoProjeto,
                              WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, page, idLblVersao,
                              kLimitesLblVersao, janela);
  c.Bevel1 = CriarBevel(page, idBevel1, kLimitesBevel1);

  // The group box only frames its controls: they are the page's children, placed at the box's
  // offset, so the page passes on their notifications like those of its other controls.
  c.GroupBox34 = CriarControle(0, WC_BUTTONW, kTextoGrupo, WS_CHILD | WS_VISIBLE | BS_GROUPBOX,
                               page, idGroupBox34, kLimitesGroupBox34, fonteGrupoNegrito_.get());
  // Scaled apart from the box's own place, as if they were the box's children.
  const POINT grupo{Escalar(kLimitesGroupBox34.left), Escalar(kLimitesGroupBox34.top)};
  c.Label152 =
      CriarRotulo(kTextoPastaMonitorada, page, idLabel152, kOrigemLabel152, classica, grupo);
  c.mskPastaLeituraArquivo =
      CriarControle(WS_EX_CLIENTEDGE, WC_EDITW, "",
                    WS_CHILD | WS_VISIBLE | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL, page,
                    idMskPastaLeituraArquivo, kLimitesMsk, classica, grupo);
  c.spPastaMonitorArgox = CriarControle(0, WC_BUTTONW, "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                        page, idSpPastaMonitorArgox, kLimitesSp, classica, grupo);
  DefinirImagens(c.spPastaMonitorArgox, imagemPasta_, BUTTON_IMAGELIST_ALIGN_CENTER);
  SetWindowSubclass(c.spPastaMonitorArgox, BotaoSemFocoProc, 0, 0);
  c.Label1 = CriarRotulo(kTextoPorta, page, idLabel1, kOrigemLabel1, classica, grupo);
  c.btnAbrirPastaSelecionada = CriarControle(
      0, WC_BUTTONW, kTextoAbrirPasta, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, page,
      idBtnAbrirPastaSelecionada, kLimitesBtnAbrir, classica, grupo);
  DefinirImagens(c.btnAbrirPastaSelecionada, imagemPasta_, BUTTON_IMAGELIST_ALIGN_LEFT);

  c.Label12 = CriarRotulo(kTextoRotuloSituacao, page, idLabel12, kOrigemLabel12,
                          fonteSituacaoNegrito_.get());
  c.lblSituacao = CriarRotulo(kTextoSituacaoProjeto, page, idLblSituacao, kOrigemLblSituacao,
                              fonteSituacao_.get());
  c.Bevel3 = CriarBevel(page, idBevel3, kLimitesBevel3);
  c.btnMinimizar = CriarControle(0, WC_BUTTONW, kTextoMinimizar,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, page,
                                 idBtnMinimizar, kLimitesBtnMinimizar, janela);
  DefinirImagens(c.btnMinimizar, imagemMinimizar_, BUTTON_IMAGELIST_ALIGN_LEFT);
  // Keyboard order follows the order of the page's children: btnMinimizar first.
  SetWindowPos(c.btnMinimizar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  c.hint = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, Instancia(), nullptr);
  std::wstring dica = Widen(kDicaSelecionarPasta);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = page;
  tool.uId = reinterpret_cast<UINT_PTR>(c.spPastaMonitorArgox);
  tool.lpszText = dica.data();
  SendMessageW(c.hint, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

  focoSalvo_ = c.pcPrincipal;
}

std::filesystem::path TfrmPrincipal::Executavel() const {
  return options_.executable.empty() ? CaminhoDoExecutavel() : options_.executable;
}

std::string TfrmPrincipal::PastaLeituraArquivo() const {
  return Narrow(TextoDe(controls_.mskPastaLeituraArquivo));
}

void TfrmPrincipal::MostrarVersao() {
  std::string line;
  try {
    line = LinhaDeVersao(Executavel());
  } catch (const std::exception&) {
    // Without the executable's path there is no time to show; the line is filled all the same.
    line = kVersionUnavailable;
  }
  SetWindowTextW(controls_.lblVersao, Widen(line).c_str());
  RedrawWindow(controls_.lblVersao, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TfrmPrincipal::CarregarPastaMonitorada() {
  const std::string folder = options_.settingsFile.empty()
                                 ? LerPastaMonitorada()
                                 : LerPastaMonitorada(options_.settingsFile);
  SetWindowTextW(controls_.mskPastaLeituraArquivo, Widen(folder).c_str());
}

void TfrmPrincipal::SelecionarPastaMonitorada() {
  const std::string current = PastaLeituraArquivo();
  FolderBrowserSettings settings;
  settings.title = kTituloSelecaoPasta;
  settings.flags = kFlagsSelecaoPasta;
  settings.root = nullptr;
  if (DirectoryExists(PathFromText(current))) settings.initialSelection = current;
  settings.owner = handle_;

  const std::optional<std::string> chosen = options_.folderBrowser(settings);
  if (!chosen) return;
  SetWindowTextW(controls_.mskPastaLeituraArquivo, Widen(IncluirSeparador(*chosen)).c_str());
  // Written also when unchanged: the choice is the user's confirmation.
  if (options_.settingsFile.empty()) {
    GravarPastaMonitorada(PastaLeituraArquivo());
  } else {
    GravarPastaMonitorada(PastaLeituraArquivo(), options_.settingsFile);
  }
}

void TfrmPrincipal::spPastaMonitorArgoxClick() {
  SelecionarPastaMonitorada();
}

void TfrmPrincipal::btnAbrirPastaSelecionadaClick() {
  const std::string folder = PastaLeituraArquivo();
  // The text comes from a settings file anyone can edit: only an existing folder goes to the
  // shell, so a stored program or document name is never started.
  if (!DirectoryExists(PathFromText(folder))) return;
  options_.folderOpener(folder);
}

void TfrmPrincipal::FormCreate() {
  if (options_.jaEstaEmExecucao()) {
    // Modal. The monitor timer already counts, so ticks run inside the warning; with the folder
    // field still empty they only change the status.
    ShowWarning(kTextoJaEmExecucao);
    loop_.Terminate();
    return;
  }
  MostrarVersao();
  situacao_.AtualizarSituacao(sitDormindo);
  CarregarPastaMonitorada();
  // It runs already: this keeps its count.
  timerMonitorArgox_->SetEnabled(true);
  btnMinimizarClick();
}

void TfrmPrincipal::TornarJanelaPrincipal() {
  trayIcon1_->SetMainWindow(handle_);
}

void TfrmPrincipal::btnMinimizarClick() {
  trayIcon1_->HideMainWindow();
  trayIcon1_->SetVisible(true);
  if (PopupMenu* menu = trayIcon1_->GetPopupMenu()) menu->SetAutoPopup(true);
}

void TfrmPrincipal::SobreokalveroAssistente1Click() {
  trayIcon1_->ShowMainWindow();
}

void TfrmPrincipal::Sair1Click() {
  SendMessageW(handle_, WM_CLOSE, 0, 0);
}

void TfrmPrincipal::TrayIcon1Command(UINT id) {
  switch (id) {
    case kSobreokalveroAssistente1Id:
      SobreokalveroAssistente1Click();
      break;
    case kSair1Id:
      Sair1Click();
      break;
  }
}

void TfrmPrincipal::ShowStatusText(const std::string& text) {
  if (!controls_.lblSituacao) return;
  SetWindowTextW(controls_.lblSituacao, Widen(text).c_str());
  AjustarAoTexto(controls_.lblSituacao);
  RepaintNow();
}

void TfrmPrincipal::RepaintNow() {
  if (controls_.TabSheet1) {
    RedrawWindow(controls_.TabSheet1, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void TfrmPrincipal::TimerMonitorArgoxTimer() {
  Guarded([&] { ciclo_->TimerMonitorArgoxTimer(); });
}

void TfrmPrincipal::FormCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case idSpPastaMonitorArgox:
      spPastaMonitorArgoxClick();
      break;
    case idBtnAbrirPastaSelecionada:
      btnAbrirPastaSelecionadaClick();
      break;
    case idBtnMinimizar:
      btnMinimizarClick();
      break;
  }
}

LRESULT TfrmPrincipal::FormCtlColorStatic(HDC dc, HWND control) {
  // A read-only edit field asks for the colours of a static control.
  if (control == controls_.mskPastaLeituraArquivo && pincelCampo_) {
    SetBkColor(dc, kCorCampo);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(pincelCampo_.get());
  }
  return DefWindowProcW(handle_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(control));
}

void TfrmPrincipal::FormActivate(bool active) {
  // The control that had the focus gets it back when the window is active again.
  if (!active) {
    const HWND focus = GetFocus();
    if (focus && IsChild(handle_, focus)) focoSalvo_ = focus;
    return;
  }
  SetFocus(focoSalvo_ && IsChild(handle_, focoSalvo_) ? focoSalvo_ : controls_.pcPrincipal);
}

void TfrmPrincipal::FormClose() {
  // Only a request: the loop ends when control returns to it, so a tick under way (this may run
  // inside one of its status changes) finishes first, with the window and its cycle intact. The
  // window goes with this object once the loop has returned.
  loop_.Terminate();
}

void TfrmPrincipal::FormEndSession(bool ending) {
  // The session ends: the program ends as if closed, asking and saving nothing.
  if (ending) loop_.Terminate();
}

void TfrmPrincipal::FormDestroy() {
  // The icon leaves the notification area with the window.
  if (trayIcon1_) Guarded([&] { trayIcon1_->SetVisible(false); });
  if (!destruindo_) loop_.Terminate();
}

LRESULT CALLBACK TfrmPrincipal::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* created =
        static_cast<TfrmPrincipal*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* form = reinterpret_cast<TfrmPrincipal*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, wParam, lParam);

  switch (message) {
    case WM_COMMAND:
      Guarded([&] {
        form->FormCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      });
      return 0;
    case WM_TIMER:
      if (wParam != kIdTimerMonitorArgox || !form->ciclo_) break;
      form->TimerMonitorArgoxTimer();
      return 0;
    case WM_CTLCOLORSTATIC:
      return form->FormCtlColorStatic(reinterpret_cast<HDC>(wParam),
                                      reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
      if (HIWORD(wParam)) break;  // minimised
      form->FormActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      form->FormActivate(true);
      return 0;
    case WM_CLOSE:
      form->FormClose();
      return 0;
    case WM_QUERYENDSESSION:
      // Logging off or shutting down: agreed at once.
      return TRUE;
    case WM_ENDSESSION:
      form->FormEndSession(wParam != FALSE);
      return 0;
    case WM_DESTROY:
      form->FormDestroy();
      return 0;
    case WM_NCDESTROY:
      form->handle_ = nullptr;
      form->controls_ = {};
      form->focoSalvo_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kalvero
