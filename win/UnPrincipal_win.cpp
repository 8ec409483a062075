#include "win/UnPrincipal_win.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "program/app_info.h"
#include "program/text_fit.h"
#include "resources/resource.h"
#include "support/module_win.h"
#include "support/utf16_win.h"
#include "win/window_parts_win.h"
#include "win/window_proc_win.h"

namespace kalvero {

namespace {

constexpr char kErroCriarJanela[] = "Unable to create the main window";

using window_design::Kind;
using Design = window_design::WindowDesign<HWND>;
using ControlDesign = window_design::ControlDesign<HWND>;

// The folder field's background: silver.
constexpr COLORREF kCorCampo = RGB(192, 192, 192);
// A refused choice on "Impressora" is told in dark red, so it is not read as done.
constexpr COLORREF kCorProblema = RGB(192, 0, 0);

// The pictures of window_design::Picture, in its order: strips of square pictures in the
// resources; `porEstado`: a strip of two (normal, disabled) spread over every state of a button.
struct DesenhoDeImagem {
  int recurso;
  int lado;
  int quantas;
  bool porEstado;
};
constexpr DesenhoDeImagem kImagens[] = {
    {IDB_FOLDER, 20, 1, false},    // Picture::Folder
    {IDB_MINIMIZAR, 16, 2, true},  // Picture::Minimizar
};
static_assert(std::size(kImagens) == static_cast<std::size_t>(window_design::Picture::None));

// How a control is made beyond its class and styles.
enum class Tipo {
  Simples,       // created as given
  Lista,         // a list view in report style with the columns of its design
  Rotulo,        // a label sized to its text: only the left and top of its place count
  Bevel,         // an etched line along its top edge
  BotaoSemFoco,  // a picture button that never takes the focus
};

constexpr DWORD kFilho = WS_CHILD | WS_VISIBLE;
constexpr DWORD kRotulo = kFilho | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD kBotao = kFilho | BS_PUSHBUTTON;
constexpr DWORD kCampo = kFilho | ES_LEFT | ES_AUTOHSCROLL;
// One row selected at a time, kept visible when the list loses the focus; the rows stay in the
// order the program gives.
constexpr DWORD kRelatorio =
    kFilho | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;

// The Win32 control of a kind of the design.
struct Controle {
  const wchar_t* classe;
  DWORD estilo;
  DWORD estiloEstendido;
  Tipo tipo;
};
Controle ControleDe(const ControlDesign& design) {
  switch (design.kind) {
    case Kind::Label:
      // The lines of a label of more than one are the program's, broken with "\n"; SS_NOTIFY lets
      // the mouse reach it, for its tip.
      return {WC_STATICW, kRotulo | (design.lines > 1 ? SS_NOTIFY : 0), 0, Tipo::Rotulo};
    case Kind::CentredLabel:
      return {WC_STATICW, kFilho | SS_CENTER | SS_NOPREFIX, 0, Tipo::Simples};
    case Kind::Bevel:
      return {WC_STATICW, kFilho | SS_ETCHEDHORZ, 0, Tipo::Bevel};
    case Kind::GroupBox:
      return {WC_BUTTONW, kFilho | BS_GROUPBOX, 0, Tipo::Simples};
    case Kind::ReadOnlyField:
      return {WC_EDITW, kCampo | ES_READONLY, WS_EX_CLIENTEDGE, Tipo::Simples};
    case Kind::Field:
      return {WC_EDITW, kCampo, WS_EX_CLIENTEDGE, Tipo::Simples};
    case Kind::List:
      return {WC_LISTBOXW, kFilho | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
              WS_EX_CLIENTEDGE, Tipo::Simples};
    case Kind::Report:
      return {WC_LISTVIEWW, kRelatorio, WS_EX_CLIENTEDGE, Tipo::Lista};
    case Kind::Message:
      return {WC_STATICW, kFilho | SS_LEFT | SS_NOPREFIX, 0, Tipo::Simples};
    case Kind::Button:
      return {WC_BUTTONW, kBotao, 0, Tipo::Simples};
    case Kind::FocuslessButton:
      return {WC_BUTTONW, kFilho | BS_PUSHBUTTON, 0, Tipo::BotaoSemFoco};
  }
  return {WC_STATICW, kFilho, 0, Tipo::Simples};
}

// Control ids: the tab strip, then the pages and the controls in the design's order; kept clear
// of IDOK and IDCANCEL, which keyboard navigation sends for Enter and Escape.
constexpr int kIdPcPrincipal = 100;
constexpr int kIdPrimeiraPagina = 101;
constexpr int kIdPrimeiroControle = 200;
static_assert(kIdPrimeiraPagina + static_cast<int>(std::size(Design::kPages)) <=
              kIdPrimeiroControle);

// The design of the control with the id `id`; null for any other id.
const ControlDesign* DesenhoDoId(int id) {
  const int index = id - kIdPrimeiroControle;
  if (index < 0 || index >= static_cast<int>(std::size(Design::kControls))) return nullptr;
  return &Design::kControls[index];
}

// The history's tips hold a reason the column cuts: they wrap at the list's width and stay up long
// enough to read three lines (near the longest a tool tip takes: a 16-bit count of milliseconds).
constexpr int kTempoDaDicaMs = 30000;

// The width of `text` drawn in `control`'s font.
int LarguraDoTexto(HWND control, std::string_view text) {
  const std::wstring wide = Widen(text);
  const WindowDc dc(control);
  const SelectedObject font(dc.get(),
                            reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

// A child window made as CreateChild makes it; its failure is the main window's.
HWND Criar(DWORD exStyle, const wchar_t* windowClass, const std::string& text, DWORD style,
           const RECT& bounds, HWND parent, int id) {
  const HWND child = CreateChild(exStyle, windowClass, text, style, bounds, parent, id);
  if (!child) throw std::runtime_error(kErroCriarJanela);
  return child;
}

// A report's rows as the program gives them, each its texts in the columns' order.
template <typename Row, typename Texts>
void PreencherLista(HWND list, const std::vector<Row>& rows, Texts texts) {
  std::vector<std::vector<std::string>> columns;
  columns.reserve(rows.size());
  for (const Row& row : rows) columns.push_back(texts(row));
  FillReport(list, columns);
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(TfrmPrincipalOptions options)
    : options_(std::move(options)), escolhaInformada_(std::size(Design::kControls), -1) {
  dpi_ = options_.dpi > 0 ? options_.dpi : ScreenDpi(kDpiDoProjeto);
  try {
    CriarRecursos();
    CriarJanela();
    CriarComponentes();
  } catch (...) {
    destruindo_ = true;
    if (handle_) DestroyWindow(handle_);
    throw;
  }
}

void TfrmPrincipal::Destroy() {
  destruindo_ = true;
  if (handle_) DestroyWindow(handle_);
}

int TfrmPrincipal::Escalar(int designValue) const {
  return MulDiv(designValue, dpi_, kDpiDoProjeto);
}

RECT TfrmPrincipal::Escalar(const DesignBounds& bounds, POINT offset) const {
  const int left = offset.x + Escalar(bounds.left);
  const int top = offset.y + Escalar(bounds.top);
  return RECT{left, top, left + Escalar(bounds.width), top + Escalar(bounds.height)};
}

void TfrmPrincipal::CriarRecursos() {
  const INITCOMMONCONTROLSEX classes{
      sizeof(INITCOMMONCONTROLSEX),
      ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);

  for (const window_design::FontDesign& fonte : window_design::kFonts) {
    fontes_.push_back(CreateDesignFont(fonte, dpi_));
  }
  for (const DesenhoDeImagem& imagem : kImagens) {
    ImageListHandle strip = LoadPictureStrip(imagem.recurso, imagem.lado, imagem.quantas);
    imagens_.push_back(imagem.porEstado ? PicturesPerButtonState(strip, imagem.lado)
                                        : std::move(strip));
  }

  icones_ = LoadAppIcons();
  pincelCampo_.reset(CreateSolidBrush(kCorCampo));
}

void TfrmPrincipal::CriarJanela() {
  if (!RegisterWindowClass(kClasseFrmPrincipal, &WindowProcedure::Of<TfrmPrincipal>) ||
      !RegisterPageClass(kClasseTabSheet)) {
    throw std::runtime_error(kErroCriarJanela);
  }

  // A fixed single border with only the system menu and its close box.
  constexpr DWORD kEstilo = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD kEstiloEstendido = WS_EX_CONTROLPARENT;
  if (!CreateTopLevelWindow(kClasseFrmPrincipal, kEstilo, kEstiloEstendido,
                            Escalar(window_design::kClientWidth),
                            Escalar(window_design::kClientHeight), this, icones_)) {
    throw std::runtime_error(kErroCriarJanela);
  }
}

void TfrmPrincipal::CriarComponentes() {
  using window_design::FontRole;
  using window_design::Picture;
  auto& c = controls_;
  c.pcPrincipal = Criar(
      0, WC_TABCONTROLW, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
      Escalar(DesignBounds{0, 0, window_design::kClientWidth, window_design::kClientHeight}, {}),
      handle_, kIdPcPrincipal);
  SendMessageW(
      c.pcPrincipal, WM_SETFONT,
      reinterpret_cast<WPARAM>(fontes_[static_cast<int>(window_design::kTabStripFont)].get()),
      FALSE);

  // Each page covers the tab control's display area. It lies above the tab strip, so the strip
  // comes last in the keyboard order, which cycles: strip, btnMinimizar, btnAbrirPastaSelecionada.
  // It paints under its controls too: the group box draws only its frame and caption.
  for (int index = 0; index < static_cast<int>(std::size(Design::kPages)); ++index) {
    const window_design::PageDesign<HWND>& pagina = Design::kPages[index];
    std::wstring aba = Widen(pagina.text);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = aba.data();
    SendMessageW(c.pcPrincipal, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
    RECT area;
    GetClientRect(c.pcPrincipal, &area);
    TabCtrl_AdjustRect(c.pcPrincipal, FALSE, &area);
    // Only the first page is visible at the start.
    const DWORD visivel = index == 0 ? WS_VISIBLE : 0;
    const HWND page =
        Criar(WS_EX_CONTROLPARENT, kClasseTabSheet, "", WS_CHILD | visivel | WS_CLIPSIBLINGS, area,
              handle_, kIdPrimeiraPagina + index);
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    c.*pagina.member = page;
  }
  SendMessageW(c.pcPrincipal, TCM_SETCURSEL, 0, 0);

  // The controls a group box frames are scaled apart from the box's own place, as if they were
  // its children.
  POINT grupo{0, 0};
  for (int index = 0; index < static_cast<int>(std::size(Design::kControls)); ++index) {
    const ControlDesign& row = Design::kControls[index];
    const Controle nativo = ControleDe(row);
    const HWND page = c.*Design::kPages[row.page].member;
    const RECT bounds = Escalar(row.place, row.inGroup ? grupo : POINT{0, 0});
    const DWORD estilo = nativo.estilo | (InKeyboardOrder(row.kind) ? WS_TABSTOP : 0);
    const HWND control = Criar(nativo.estiloEstendido, nativo.classe, row.text, estilo, bounds,
                               page, kIdPrimeiroControle + index);
    c.*row.member = control;
    if (row.kind == Kind::GroupBox) grupo = POINT{Escalar(row.place.left), Escalar(row.place.top)};
    if (row.font != FontRole::None) {
      SendMessageW(control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(fontes_[static_cast<int>(row.font)].get()), FALSE);
    }
    if (row.picture != Picture::None) {
      // A picture with no text beside it stands in the middle.
      SetButtonPictures(control, imagens_[static_cast<int>(row.picture)],
                        *row.text ? BUTTON_IMAGELIST_ALIGN_LEFT : BUTTON_IMAGELIST_ALIGN_CENTER);
    }
    switch (nativo.tipo) {
      case Tipo::Rotulo:
        FitToText(control);
        break;
      case Tipo::Bevel:
        MakeBevel(control, bounds);
        break;
      case Tipo::BotaoSemFoco:
        MakeFocuslessButton(control);
        break;
      case Tipo::Lista:
        SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | (row.rowTips ? LVS_EX_INFOTIP : 0));
        if (row.rowTips) {
          if (const auto dicas =
                  reinterpret_cast<HWND>(SendMessageW(control, LVM_GETTOOLTIPS, 0, 0))) {
            SendMessageW(dicas, TTM_SETMAXTIPWIDTH, 0, Escalar(row.place.width));
            SendMessageW(dicas, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kTempoDaDicaMs, 0));
          }
        }
        AddReportColumns(control, row.columns, dpi_);
        break;
      case Tipo::Simples:
        break;
    }
    if (row.firstInKeyboard) {
      // Keyboard order follows the order of the page's children.
      SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // A label fitted into its lines has a tip, empty until part of its text is left out.
    if (row.tip || row.lines > 1) {
      if (!c.hint) {
        c.hint = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                 ModuleInstance(), nullptr);
        // A long sentence wraps at the page's width rather than running off the screen.
        SendMessageW(c.hint, TTM_SETMAXTIPWIDTH, 0, Escalar(page_grid::kContentWidth));
      }
      AddToolTip(c.hint, page, control, row.tip ? row.tip : "");
    }
  }
  focoSalvo_.Keep(c.pcPrincipal);
  AtualizarBotoes();
}

void TfrmPrincipal::AtualizarBotoes() {
  for (const ControlDesign& row : Design::kControls) {
    const HWND button = controls_.*row.member;
    if (!row.needsChoiceIn || !button) continue;
    const LRESULT chosen = SendMessageW(controls_.*row.needsChoiceIn, LVM_GETNEXTITEM,
                                        static_cast<WPARAM>(-1), LVNI_SELECTED);
    EnableWindow(button, chosen >= 0);
  }
}

void TfrmPrincipal::MostrarPagina(int index) {
  const int paginas = static_cast<int>(std::size(Design::kPages));
  for (int page = 0; page < paginas; ++page) {
    ShowWindow(controls_.*Design::kPages[page].member, page == index ? SW_SHOW : SW_HIDE);
  }
  if (index < 0 || index >= paginas) return;
  if (const auto evento = Design::kPages[index].shown) {
    Forward([&](MainWindowEvents& events) { (events.*evento)(); });
  }
}

std::optional<std::size_t> TfrmPrincipal::RegistroEscolhido() const {
  return ChosenRow(controls_.lvHistorico);
}

void TfrmPrincipal::ShowHistory(const std::vector<HistoryRow>& rows) {
  if (!controls_.lvHistorico) return;
  const std::optional<std::size_t> escolhido =
      KeptHistoryChoice(linhasHistorico_, RegistroEscolhido(), rows);
  linhasHistorico_ = rows;
  PreencherLista(controls_.lvHistorico, rows, HistoryColumns);
  dicasHistorico_.clear();
  for (const HistoryRow& row : rows) dicasHistorico_.push_back(Widen(HistoryTip(row)));
  if (escolhido) ChooseRow(controls_.lvHistorico, *escolhido);
  MostrarRegistroEscolhido();
  // The entry chosen moved down the list with the new ones above it, or went: the program counts
  // by place.
  for (const ControlDesign& row : Design::kControls) {
    if (row.member == &TfrmPrincipalControls::lvHistorico) InformarEscolha(row);
  }
}

void TfrmPrincipal::MostrarRegistroEscolhido() {
  const HWND text = controls_.lblRegistroEscolhido;
  if (!text || !controls_.lvHistorico) return;
  const std::wstring novo = Widen(HistoryEntryText(linhasHistorico_, RegistroEscolhido()));
  // The list tells of every row whose state changes; the text is drawn again only when it does.
  if (Widen(WindowTextOf(text)) == novo) return;
  SetWindowTextW(text, novo.c_str());
  InvalidateRect(text, nullptr, TRUE);
}

void TfrmPrincipal::AbrirLinha(const ControlDesign& row, std::optional<std::size_t> index) {
  if (!row.open || !index) return;
  Forward([&](MainWindowEvents& events) { (events.*row.open)(static_cast<int>(*index)); });
}

void TfrmPrincipal::InformarEscolha(const ControlDesign& row) {
  if (!row.chosen) return;
  // A click or an arrow key tells of every row whose state changes: the program hears of the
  // choice when it is another row (or none).
  const std::optional<std::size_t> chosen = ChosenRow(controls_.*row.member);
  const int index = chosen ? static_cast<int>(*chosen) : -1;
  int& told = escolhaInformada_[static_cast<std::size_t>(&row - Design::kControls)];
  if (index == told) return;
  told = index;
  Forward([&](MainWindowEvents& events) { (events.*row.chosen)(index); });
}

void TfrmPrincipal::ReportNotify(const NMHDR& header) {
  const ControlDesign* row = DesenhoDoId(static_cast<int>(header.idFrom));
  if (!row || row->kind != Kind::Report || controls_.*row->member != header.hwndFrom) return;
  if (header.code == LVN_ITEMCHANGED) {
    InformarEscolha(*row);
  } else if (header.code == NM_DBLCLK && row->open) {
    // The row under the mouse; a double-click beside the rows opens nothing.
    const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
    if (click.iItem >= 0) AbrirLinha(*row, static_cast<std::size_t>(click.iItem));
  }
}

void TfrmPrincipal::lvHistoricoInfoTip(NMLVGETINFOTIPW& request) const noexcept {
  // The rows are never sorted: the list's index is the index of the row given.
  if (request.iItem < 0 || static_cast<std::size_t>(request.iItem) >= dicasHistorico_.size())
    return;
  CopyCutToFit(dicasHistorico_[static_cast<std::size_t>(request.iItem)], request.pszText,
               request.cchTextMax);
}

void TfrmPrincipal::ShowReprintable(const std::vector<ReprintableLabel>& labels) {
  const HWND list = controls_.lvReimpressao;
  if (!list) return;
  const std::optional<std::size_t> escolhida =
      KeptReprintChoice(reimpressao_, SelectedReprintable(), labels);
  PreencherLista(list, labels, ReprintColumns);
  reimpressao_ = labels;
  if (escolhida) ChooseRow(list, *escolhida);
  AtualizarBotoes();
}

std::optional<std::size_t> TfrmPrincipal::SelectedReprintable() {
  if (!controls_.lvReimpressao) return std::nullopt;
  const LRESULT index = SendMessageW(controls_.lvReimpressao, LVM_GETNEXTITEM,
                                     static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (index < 0 || static_cast<std::size_t>(index) >= reimpressao_.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void TfrmPrincipal::ShowHistoryPage() {
  if (!controls_.pcPrincipal) return;
  SendMessageW(controls_.pcPrincipal, TCM_SETCURSEL, window_design::kHistorico, 0);
  MostrarPagina(window_design::kHistorico);
}

void TfrmPrincipal::SelectHistoryEntry(std::size_t index) {
  const HWND list = controls_.lvHistorico;
  if (!list || index >= linhasHistorico_.size()) return;
  ChooseRow(list, index);
  SendMessageW(list, LVM_ENSUREVISIBLE, index, FALSE);
  MostrarRegistroEscolhido();
}

void TfrmPrincipal::ShowControlPage() {
  if (!controls_.pcPrincipal) return;
  SendMessageW(controls_.pcPrincipal, TCM_SETCURSEL, window_design::kControle, 0);
  MostrarPagina(window_design::kControle);
}

void TfrmPrincipal::ShowStatusText(const std::string& text) {
  if (!controls_.lblSituacao) return;
  SetWindowTextW(controls_.lblSituacao, Widen(text).c_str());
  FitToText(controls_.lblSituacao);
  RepaintNow();
}

void TfrmPrincipal::RepaintNow() {
  if (controls_.TabSheet1) {
    RedrawWindow(controls_.TabSheet1, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void TfrmPrincipal::ShowVersionLine(const std::string& line) {
  if (!controls_.lblVersao) return;
  SetWindowTextW(controls_.lblVersao, Widen(line).c_str());
  RedrawWindow(controls_.lblVersao, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TfrmPrincipal::ShowMonitoredFolder(const std::string& folder) {
  if (controls_.mskPastaLeituraArquivo) {
    SetWindowTextW(controls_.mskPastaLeituraArquivo, Widen(folder).c_str());
  }
}

void TfrmPrincipal::ShowPrintTarget(const std::string& sentence) {
  const HWND label = controls_.Label1;
  if (!label) return;
  // Within the group box it sits in, on the lines the design gives it.
  const int largura = Escalar(window_design::kLabel1Widest);
  const Label1Text fitted = FitLabel1(
      sentence, largura, [label](std::string_view text) { return LarguraDoTexto(label, text); });
  SetWindowTextW(label, Widen(fitted.text).c_str());
  FitToLines(label);
  // A word no line holds is cut at the box's edge.
  RECT bounds;
  GetClientRect(label, &bounds);
  if (bounds.right > largura) {
    SetWindowPos(label, nullptr, 0, 0, largura, bounds.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // What a line cannot show stays under the mouse; "Porta" on "Impressora" names it too.
  if (controls_.hint) {
    std::wstring dica = Widen(fitted.tip);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = controls_.TabSheet1;
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = dica.data();
    SendMessageW(controls_.hint, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // The label shrinks as well as grows: the page repaints what it leaves.
  RedrawWindow(controls_.TabSheet1, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TfrmPrincipal::ShowPrinterChoices(const std::vector<std::string>& descriptions) {
  const HWND list = controls_.lstImpressoras;
  if (!list) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& description : descriptions) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(description).c_str()));
  }
}

void TfrmPrincipal::ShowPorta(const std::string& porta) {
  if (controls_.edtPorta) SetWindowTextW(controls_.edtPorta, Widen(porta).c_str());
}

std::string TfrmPrincipal::PortaTyped() {
  return WindowTextOf(controls_.edtPorta);
}

void TfrmPrincipal::ShowPortaMessage(const std::string& text, bool problem) {
  const HWND label = controls_.lblMensagemPorta;
  if (!label) return;
  mensagemPortaProblema_ = problem;
  SetWindowTextW(label, Widen(text).c_str());
  InvalidateRect(label, nullptr, TRUE);
}

void TfrmPrincipal::ShowInFront() {
  if (!handle_) return;
  ShowWindow(handle_, IsIconic(handle_) ? SW_RESTORE : SW_SHOW);
  if (foregroundRelay_) SetForegroundWindow(foregroundRelay_);
  SetForegroundWindow(handle_);
}

void TfrmPrincipal::HoldSessionEnd(const std::string& reason) {
  // Windows shows the reason beside the program's name while the session's end waits.
  if (handle_) ShutdownBlockReasonCreate(handle_, Widen(reason).c_str());
}

void TfrmPrincipal::ReleaseSessionEnd() {
  if (handle_) ShutdownBlockReasonDestroy(handle_);
}

void TfrmPrincipal::HideWindow() {
  if (handle_ && IsWindowVisible(handle_)) ShowWindow(handle_, SW_HIDE);
}

template <typename Event>
void TfrmPrincipal::Forward(Event&& event) noexcept {
  if (events_) Guarded(options_.errorBox, [&] { event(*events_); });
}

void TfrmPrincipal::FormCommand(int id, int code) {
  // Enter in a field: the keyboard navigation asks for the default command, which is the field's
  // own when it has one (in edtPorta, "Gravar").
  // On a report, Enter opens its chosen row, as a double-click does.
  if (id == IDOK && code == BN_CLICKED) {
    const HWND focus = GetFocus();
    for (const ControlDesign& row : Design::kControls) {
      if (!focus || controls_.*row.member != focus) continue;
      if (row.enter) Forward([&](MainWindowEvents& events) { (events.*row.enter)(); });
      if (row.open) AbrirLinha(row, ChosenRow(focus));
    }
    return;
  }
  const ControlDesign* row = DesenhoDoId(id);
  if (!row) return;
  if (row->pick && code == LBN_SELCHANGE) {
    const HWND list = controls_.*row->member;
    const auto index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    Forward([&](MainWindowEvents& events) { (events.*row->pick)(index); });
  } else if (row->click && code == BN_CLICKED) {
    Forward([&](MainWindowEvents& events) { (events.*row->click)(); });
  }
}

LRESULT TfrmPrincipal::FormCtlColorStatic(HDC dc, HWND control) {
  // A read-only edit field asks for the colours of a static control.
  if (control == controls_.mskPastaLeituraArquivo && pincelCampo_) {
    SetBkColor(dc, kCorCampo);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(pincelCampo_.get());
  }
  const LRESULT brush = DefWindowProcW(handle_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(control));
  if (control == controls_.lblMensagemPorta && mensagemPortaProblema_) {
    SetTextColor(dc, kCorProblema);
  }
  return brush;
}

void TfrmPrincipal::FormActivate(bool active) {
  // The control that had the focus gets it back when the window is active again.
  if (active) {
    focoSalvo_.Return(handle_, controls_.pcPrincipal);
  } else {
    focoSalvo_.Leave(handle_);
  }
}

LRESULT TfrmPrincipal::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      handle_ = window;
      break;
    case WM_COMMAND:
      FormCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_TIMER:
      if (wParam != kIdTimerMonitorArgox || !events_) break;
      Forward([](MainWindowEvents& events) { events.TimerMonitorArgoxTimer(); });
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == controls_.pcPrincipal && header->code == TCN_SELCHANGE) {
        MostrarPagina(TabCtrl_GetCurSel(controls_.pcPrincipal));
      } else if (header->hwndFrom == controls_.lvHistorico && header->code == LVN_GETINFOTIPW) {
        lvHistoricoInfoTip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
      } else if (header->hwndFrom == controls_.lvHistorico && header->code == LVN_ITEMCHANGED) {
        // Chosen with the mouse or the arrow keys: the entry is read whole under the list.
        Guarded(options_.errorBox, [this] { MostrarRegistroEscolhido(); });
        AtualizarBotoes();
      } else if (header->code == LVN_ITEMCHANGED) {
        AtualizarBotoes();
      }
      ReportNotify(*header);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      return FormCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
      if (HIWORD(wParam)) break;  // minimised
      FormActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      FormActivate(true);
      return 0;
    case WM_CLOSE:
      // Closing only asks the program to end; the window goes with its owner.
      Forward([](MainWindowEvents& events) { events.FormClose(); });
      return 0;
    case WM_QUERYENDSESSION: {
      // Logging off, shutting down, an installer closing the program: the program decides, and
      // holds the session itself (HoldSessionEnd) when it answers "not yet".
      bool agora = true;
      Forward([&](MainWindowEvents& events) { agora = events.FormQueryEndSession(); });
      return agora ? TRUE : FALSE;
    }
    case WM_ENDSESSION:
      Forward([&](MainWindowEvents& events) { events.FormEndSession(wParam != FALSE); });
      return 0;
    case WM_DESTROY:
      if (!destruindo_) Forward([](MainWindowEvents& events) { events.FormDestroy(); });
      return 0;
    case WM_NCDESTROY:
      handle_ = nullptr;
      controls_ = {};
      focoSalvo_.Keep(nullptr);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kalvero
