#include "win/UnPrincipal_win.h"

#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <iterator>
#include <span>
#include <stdexcept>
#include <utility>

#include "resources/resource.h"
#include "program/app_info.h"
#include "support/module_win.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

constexpr char kErroCriarJanela[] = "Unable to create the main window";

// Client area at the design's dots per inch.
constexpr int kLarguraCliente = 579;
constexpr int kAlturaCliente = 298;

// The folder field's background: silver.
constexpr COLORREF kCorCampo = RGB(192, 192, 192);
// A refused choice on "Impressora" is told in dark red, so it is not read as done.
constexpr COLORREF kCorProblema = RGB(192, 0, 0);

// Which font a control is drawn in: an index into kFontes.
enum Fonte : int {
  fonteJanela,
  fonteClassica,
  fonteClassicaNegrito,
  fonteSituacao,
  fonteSituacaoNegrito,
  semFonte,
};
// The window's font, and the classic dialog font of the group box and the status line. Heights
// in pixels at the design's dots per inch (negative: character height without internal leading).
struct DesenhoDeFonte {
  const wchar_t* face;
  int altura;
  bool negrito;
};
constexpr DesenhoDeFonte kFontes[] = {
    {L"Tahoma", -11, false},         // fonteJanela
    {L"MS Sans Serif", -11, false},  // fonteClassica
    {L"MS Sans Serif", -11, true},   // fonteClassicaNegrito
    {L"MS Sans Serif", -16, false},  // fonteSituacao
    {L"MS Sans Serif", -16, true},   // fonteSituacaoNegrito
};
static_assert(std::size(kFontes) == semFonte);

// Which pictures a button shows: an index into kImagens.
enum Imagem : int { imagemPasta, imagemMinimizar, semImagem };
// A strip of square pictures in the resources; `porEstado`: a strip of two (normal, disabled)
// spread over every state of a button.
struct DesenhoDeImagem {
  int recurso;
  int lado;
  int quantas;
  bool porEstado;
};
constexpr DesenhoDeImagem kImagens[] = {
    {IDB_FOLDER, 20, 1, false},    // imagemPasta
    {IDB_MINIMIZAR, 16, 2, true},  // imagemMinimizar
};
static_assert(std::size(kImagens) == semImagem);

// How a control is made beyond its class and styles.
enum class Tipo {
  Simples,       // created as given
  Lista,         // a list view in report style with the columns of its row
  Rotulo,        // a label sized to its text: only the left and top of its place count
  Bevel,         // an etched line along its top edge
  BotaoSemFoco,  // a picture button that never takes the focus
};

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
  // The page "Impressora".
  idTsImpressora,
  idLblImpressoras,
  idLstImpressoras,
  idLblPorta,
  idEdtPorta,
  idBtnGravarPorta,
  idLblMensagemPorta,
  // The page "Histórico".
  idTabSheetHistorico = 200,
  idLvHistorico,
  idLblEtiquetasGuardadas,
  idLvReimpressao,
  idBtnImprimirDeNovo,
};

// One page of the page control. More pages are more rows; their controls name the page.
struct Pagina {
  HWND TfrmPrincipalControls::*campo;
  int id;
  const char* texto;
  // What the program is told when the user brings the page to the front; null: nothing.
  void (MainWindowEvents::*aoMostrar)() = nullptr;
};
// Indexes into kPaginas, for the controls' `pagina`.
enum IndicePagina : int { paginaControle, paginaImpressora, paginaHistorico };
constexpr Pagina kPaginas[] = {
    {&TfrmPrincipalControls::TabSheet1, idTabSheet1, "Controle"},
    {&TfrmPrincipalControls::tsImpressora, idTsImpressora, "Impressora",
     &MainWindowEvents::tsImpressoraShow},
    {&TfrmPrincipalControls::TabSheetHistorico, idTabSheetHistorico, "Histórico"},
};

// One column of a list view; width at the design's dots per inch.
struct Coluna {
  const char* texto;
  int largura;
  int alinhamento = LVCFMT_LEFT;
};
// In the order of HistoryRow's texts. Together no wider than the list less its frame and its
// scroll bar, so no row scrolls sideways; the reason, the longest text, has what is left.
// One column per line reads better.
// clang-format off
constexpr Coluna kColunasHistorico[] = {
    {"Data e hora", 118},
    {"Resultado", 66},
    {"Impressora", 100},
    {"Bytes", 44, LVCFMT_RIGHT},
    {"Motivo", 212},
};
// clang-format on
// The history's tips hold a reason the column cuts: they wrap at the list's width and stay up long
// enough to read three lines (near the longest a tool tip takes: a 16-bit count of milliseconds).
constexpr int kLarguraDaDica = kHistoryPageLayout.lvHistorico.width;
constexpr int kTempoDaDicaMs = 30000;
constexpr Coluna kColunasReimpressao[] = {
    {"Etiqueta", 269},
    {"Gravada em", 118},
};

// One control of the window, in creation order (which is also the keyboard order, except for the
// one marked first). Fields left out take the defaults below.
struct Controle {
  HWND TfrmPrincipalControls::*campo = nullptr;  // the design name
  int id = 0;
  int pagina = paginaControle;  // index into kPaginas
  const wchar_t* classe = WC_STATICW;
  DWORD estilo = WS_CHILD | WS_VISIBLE;
  DWORD estiloEstendido = 0;
  Tipo tipo = Tipo::Simples;
  const char* texto = "";
  DesignBounds lugar;    // relative to the page, or to GroupBox34 when `noGrupo`
  bool noGrupo = false;  // the group box only frames it: it is the page's child
  Fonte fonte = semFonte;
  Imagem imagem = semImagem;
  UINT alinhamentoImagem = BUTTON_IMAGELIST_ALIGN_LEFT;
  const char* dica = nullptr;  // tooltip
  bool primeiroNoTeclado = false;
  std::span<const Coluna> colunas = {};  // a Tipo::Lista's columns
  bool dicaPorLinha = false;             // a Tipo::Lista whose rows show their whole text as a tip
};

constexpr DWORD kFilho = WS_CHILD | WS_VISIBLE;
constexpr DWORD kRotulo = kFilho | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD kBotao = kFilho | WS_TABSTOP | BS_PUSHBUTTON;
// One row selected at a time, kept visible when the list loses the focus; the rows stay in the
// order the program gives.
constexpr DWORD kLista =
    kFilho | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
using C = TfrmPrincipalControls;

// One control per entry reads better than one field per line.
// clang-format off
constexpr Controle kControles[] = {
    {.campo = &C::lblVersao, .id = idLblVersao, .estilo = kFilho | SS_CENTER | SS_NOPREFIX,
     .texto = "VERSÃO:", .lugar = {144, 7, 225, 13}, .fonte = fonteJanela},
    {.campo = &C::Bevel1, .id = idBevel1, .estilo = kFilho | SS_ETCHEDHORZ, .tipo = Tipo::Bevel,
     .lugar = {0, 29, 633, 6}},
    {.campo = &C::GroupBox34, .id = idGroupBox34, .classe = WC_BUTTONW, .estilo = kFilho | BS_GROUPBOX,
     .texto = "Monitoramento para Impressão de Etiquetas na Impressora Argox",
     .lugar = {5, 41, 563, 144}, .fonte = fonteClassicaNegrito},
    {.campo = &C::Label152, .id = idLabel152, .estilo = kRotulo, .tipo = Tipo::Rotulo,
     .texto = "Pasta sendo monitorada", .lugar = {11, 17}, .noGrupo = true, .fonte = fonteClassica},
    // Read-only: the program owns the folder, the field only shows it.
    {.campo = &C::mskPastaLeituraArquivo, .id = idMskPastaLeituraArquivo, .classe = WC_EDITW,
     .estilo = kFilho | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL, .estiloEstendido = WS_EX_CLIENTEDGE,
     .lugar = {11, 36, 511, 21}, .noGrupo = true, .fonte = fonteClassica},
    {.campo = &C::spPastaMonitorArgox, .id = idSpPastaMonitorArgox, .classe = WC_BUTTONW,
     .estilo = kFilho | BS_PUSHBUTTON, .tipo = Tipo::BotaoSemFoco, .lugar = {528, 36, 25, 21},
     .noGrupo = true, .fonte = fonteClassica, .imagem = imagemPasta, .alinhamentoImagem = BUTTON_IMAGELIST_ALIGN_CENTER,
     .dica = "Selecionar a pasta monitorada"},
    // Cut with "…" at the group box's edge when the chosen printer's sentence is longer.
    {.campo = &C::Label1, .id = idLabel1, .estilo = kRotulo | SS_ENDELLIPSIS, .tipo = Tipo::Rotulo,
     .texto = "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.",
     .lugar = {11, 73}, .noGrupo = true, .fonte = fonteClassica},
    {.campo = &C::btnAbrirPastaSelecionada, .id = idBtnAbrirPastaSelecionada, .classe = WC_BUTTONW,
     .estilo = kBotao, .texto = "Abrir Pasta Monitorada", .lugar = {11, 111, 158, 25},
     .noGrupo = true, .fonte = fonteClassica, .imagem = imagemPasta},
    {.campo = &C::Label12, .id = idLabel12, .estilo = kRotulo, .tipo = Tipo::Rotulo,
     .texto = "Situação:", .lugar = {5, 202}, .fonte = fonteSituacaoNegrito},
    {.campo = &C::lblSituacao, .id = idLblSituacao, .estilo = kRotulo, .tipo = Tipo::Rotulo,
     .texto = "DORMINDO", .lugar = {93, 202}, .fonte = fonteSituacao},
    {.campo = &C::Bevel3, .id = idBevel3, .estilo = kFilho | SS_ETCHEDHORZ, .tipo = Tipo::Bevel,
     .lugar = {0, 235, 600, 4}},
    {.campo = &C::btnMinimizar, .id = idBtnMinimizar, .classe = WC_BUTTONW, .estilo = kBotao,
     .texto = "Minimizar", .lugar = {416, 242, 147, 25}, .fonte = fonteJanela,
     .imagem = imagemMinimizar, .primeiroNoTeclado = true},

    // The page "Impressora": the printers present, the "Porta" field and its button, the message
    // line (wrapped: a reason may take more than one line). Drawn in the font of "Controle"'s
    // texts.
    {.campo = &C::lblImpressoras, .id = idLblImpressoras, .pagina = paginaImpressora,
     .estilo = kRotulo, .tipo = Tipo::Rotulo,
     .texto = "Portas e impressoras deste computador (clique em uma para escolhê-la):",
     .lugar = kPrinterPageLayout.lblImpressoras, .fonte = fonteClassica},
    {.campo = &C::lstImpressoras, .id = idLstImpressoras, .pagina = paginaImpressora,
     .classe = WC_LISTBOXW,
     .estilo = kFilho | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     .estiloEstendido = WS_EX_CLIENTEDGE, .lugar = kPrinterPageLayout.lstImpressoras,
     .fonte = fonteClassica},
    {.campo = &C::lblPorta, .id = idLblPorta, .pagina = paginaImpressora, .estilo = kRotulo,
     .tipo = Tipo::Rotulo,
     .texto = "Porta, impressora ou endereço de rede (como 192.168.0.50:9100):",
     .lugar = kPrinterPageLayout.lblPorta, .fonte = fonteClassica},
    {.campo = &C::edtPorta, .id = idEdtPorta, .pagina = paginaImpressora, .classe = WC_EDITW,
     .estilo = kFilho | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, .estiloEstendido = WS_EX_CLIENTEDGE,
     .lugar = kPrinterPageLayout.edtPorta, .fonte = fonteClassica},
    {.campo = &C::btnGravarPorta, .id = idBtnGravarPorta, .pagina = paginaImpressora,
     .classe = WC_BUTTONW, .estilo = kBotao, .texto = "Gravar",
     .lugar = kPrinterPageLayout.btnGravarPorta, .fonte = fonteClassica},
    {.campo = &C::lblMensagemPorta, .id = idLblMensagemPorta, .pagina = paginaImpressora,
     .estilo = kFilho | SS_LEFT | SS_NOPREFIX, .lugar = kPrinterPageLayout.lblMensagemPorta,
     .fonte = fonteClassica},

    // The page "Histórico", on the same grid and in the same font as "Impressora".
    {.campo = &C::lvHistorico, .id = idLvHistorico, .pagina = paginaHistorico, .classe = WC_LISTVIEWW,
     .estilo = kLista, .estiloEstendido = WS_EX_CLIENTEDGE, .tipo = Tipo::Lista,
     .lugar = kHistoryPageLayout.lvHistorico, .fonte = fonteClassica, .colunas = kColunasHistorico,
     .dicaPorLinha = true},
    {.campo = &C::lblEtiquetasGuardadas, .id = idLblEtiquetasGuardadas, .pagina = paginaHistorico,
     .estilo = kRotulo, .tipo = Tipo::Rotulo, .texto = "Etiquetas guardadas que podem ser impressas de novo:",
     .lugar = kHistoryPageLayout.lblEtiquetasGuardadas, .fonte = fonteClassica},
    {.campo = &C::lvReimpressao, .id = idLvReimpressao, .pagina = paginaHistorico, .classe = WC_LISTVIEWW,
     .estilo = kLista, .estiloEstendido = WS_EX_CLIENTEDGE, .tipo = Tipo::Lista,
     .lugar = kHistoryPageLayout.lvReimpressao, .fonte = fonteClassica, .colunas = kColunasReimpressao},
    {.campo = &C::btnImprimirDeNovo, .id = idBtnImprimirDeNovo, .pagina = paginaHistorico,
     .classe = WC_BUTTONW, .estilo = kBotao, .texto = "Imprimir de novo",
     .lugar = kHistoryPageLayout.btnImprimirDeNovo, .fonte = fonteClassica},
};
// clang-format on

constexpr DesignBounds LugarDe(int id) {
  for (const Controle& controle : kControles) {
    if (controle.id == id) return controle.lugar;
  }
  return {};
}
// The place every control marked `noGrupo` is relative to.
constexpr DesignBounds kLugarGroupBox34 = LugarDe(idGroupBox34);

// What each button click asks of the program.
struct Clique {
  int id;
  void (MainWindowEvents::*evento)();
};
constexpr Clique kCliques[] = {
    {idSpPastaMonitorArgox, &MainWindowEvents::spPastaMonitorArgoxClick},
    {idBtnAbrirPastaSelecionada, &MainWindowEvents::btnAbrirPastaSelecionadaClick},
    {idBtnMinimizar, &MainWindowEvents::btnMinimizarClick},
    {idBtnGravarPorta, &MainWindowEvents::btnGravarPortaClick},
    {idBtnImprimirDeNovo, &MainWindowEvents::btnImprimirDeNovoClick},
};

// A child window made as CreateChild makes it; its failure is the main window's.
HWND Criar(DWORD exStyle, const wchar_t* windowClass, const std::string& text, DWORD style,
           const RECT& bounds, HWND parent, int id) {
  const HWND child = CreateChild(exStyle, windowClass, text, style, bounds, parent, id);
  if (!child) throw std::runtime_error(kErroCriarJanela);
  return child;
}

void DefinirTexto(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = Widen(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// Replaces every row of a report-style list; each row's texts in the columns' order.
template <typename Row, typename Texts>
void PreencherLista(HWND list, const std::vector<Row>& rows, Texts texts) {
  // Drawn once at the end, not once per row.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    const std::vector<std::string> columns = texts(rows[index]);
    std::wstring first = Widen(columns.front());
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = first.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int column = 1; column < static_cast<int>(columns.size()); ++column) {
      DefinirTexto(list, index, column, columns[column]);
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(TfrmPrincipalOptions options) : options_(std::move(options)) {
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

FontHandle TfrmPrincipal::CriarFonte(const wchar_t* face, int designHeight, bool bold) const {
  LOGFONTW font{};
  font.lfHeight = Escalar(designHeight);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return FontHandle(CreateFontIndirectW(&font));
}

void TfrmPrincipal::CriarRecursos() {
  const INITCOMMONCONTROLSEX classes{
      sizeof(INITCOMMONCONTROLSEX),
      ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);

  for (const DesenhoDeFonte& fonte : kFontes) {
    fontes_.push_back(CriarFonte(fonte.face, fonte.altura, fonte.negrito));
  }
  for (const DesenhoDeImagem& imagem : kImagens) {
    ImageListHandle strip = LoadPictureStrip(imagem.recurso, imagem.lado, imagem.quantas);
    imagens_.push_back(imagem.porEstado ? PicturesPerButtonState(strip, imagem.lado)
                                        : std::move(strip));
  }

  iconeGrande_.reset(
      static_cast<HICON>(LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
  iconePequeno_.reset(static_cast<HICON>(LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(IDI_APP),
                                                    IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), 0)));
  pincelCampo_.reset(CreateSolidBrush(kCorCampo));
}

void TfrmPrincipal::CriarJanela() {
  if (!RegisterWindowClass(kClasseFrmPrincipal, WindowProc) ||
      !RegisterPageClass(kClasseTabSheet)) {
    throw std::runtime_error(kErroCriarJanela);
  }

  // A fixed single border with only the system menu and its close box.
  constexpr DWORD kEstilo = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD kEstiloEstendido = WS_EX_CONTROLPARENT;
  RECT bounds{0, 0, Escalar(kLarguraCliente), Escalar(kAlturaCliente)};
  AdjustWindowRectEx(&bounds, kEstilo, FALSE, kEstiloEstendido);
  // Windows places it where it puts a new top-level window; it is not shown.
  CreateWindowExW(kEstiloEstendido, kClasseFrmPrincipal, Widen(kApplicationTitle).c_str(), kEstilo,
                  CW_USEDEFAULT, CW_USEDEFAULT, bounds.right - bounds.left,
                  bounds.bottom - bounds.top, nullptr, nullptr, ModuleInstance(), this);
  if (!handle_) throw std::runtime_error(kErroCriarJanela);
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconeGrande_.get()));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconePequeno_.get()));
}

void TfrmPrincipal::CriarComponentes() {
  auto& c = controls_;
  c.pcPrincipal = Criar(0, WC_TABCONTROLW, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                        Escalar(DesignBounds{0, 0, kLarguraCliente, kAlturaCliente}, {}), handle_,
                        idPcPrincipal);
  SendMessageW(c.pcPrincipal, WM_SETFONT, reinterpret_cast<WPARAM>(fontes_[fonteJanela].get()),
               FALSE);

  // Each page covers the tab control's display area. It lies above the tab strip, so the strip
  // comes last in the keyboard order, which cycles: strip, btnMinimizar, btnAbrirPastaSelecionada.
  // It paints under its controls too: the group box draws only its frame and caption.
  for (int index = 0; index < static_cast<int>(std::size(kPaginas)); ++index) {
    const Pagina& pagina = kPaginas[index];
    std::wstring aba = Widen(pagina.texto);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = aba.data();
    SendMessageW(c.pcPrincipal, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
    RECT area;
    GetClientRect(c.pcPrincipal, &area);
    TabCtrl_AdjustRect(c.pcPrincipal, FALSE, &area);
    // Only the first page is visible at the start.
    const DWORD visivel = index == 0 ? WS_VISIBLE : 0;
    const HWND page = Criar(WS_EX_CONTROLPARENT, kClasseTabSheet, "",
                            WS_CHILD | visivel | WS_CLIPSIBLINGS, area, handle_, pagina.id);
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    c.*pagina.campo = page;
  }
  SendMessageW(c.pcPrincipal, TCM_SETCURSEL, 0, 0);

  // Scaled apart from the box's own place, as if they were the box's children.
  const POINT grupo{Escalar(kLugarGroupBox34.left), Escalar(kLugarGroupBox34.top)};
  for (const Controle& row : kControles) {
    const HWND page = c.*kPaginas[row.pagina].campo;
    const RECT bounds = Escalar(row.lugar, row.noGrupo ? grupo : POINT{0, 0});
    const HWND control =
        Criar(row.estiloEstendido, row.classe, row.texto, row.estilo, bounds, page, row.id);
    c.*row.campo = control;
    if (row.fonte != semFonte) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fontes_[row.fonte].get()), FALSE);
    }
    if (row.imagem != semImagem) {
      SetButtonPictures(control, imagens_[row.imagem], row.alinhamentoImagem);
    }
    switch (row.tipo) {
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
        SendMessageW(
            control, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
            LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | (row.dicaPorLinha ? LVS_EX_INFOTIP : 0));
        if (row.dicaPorLinha) {
          if (const auto dicas =
                  reinterpret_cast<HWND>(SendMessageW(control, LVM_GETTOOLTIPS, 0, 0))) {
            SendMessageW(dicas, TTM_SETMAXTIPWIDTH, 0, Escalar(kLarguraDaDica));
            SendMessageW(dicas, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kTempoDaDicaMs, 0));
          }
        }
        for (int index = 0; index < static_cast<int>(row.colunas.size()); ++index) {
          const Coluna& coluna = row.colunas[index];
          std::wstring texto = Widen(coluna.texto);
          LVCOLUMNW column{};
          column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
          column.fmt = coluna.alinhamento;
          column.cx = Escalar(coluna.largura);
          column.pszText = texto.data();
          SendMessageW(control, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
        }
        break;
      case Tipo::Simples:
        break;
    }
    if (row.primeiroNoTeclado) {
      // Keyboard order follows the order of the page's children.
      SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (row.dica) {
      if (!c.hint) {
        c.hint = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                 ModuleInstance(), nullptr);
      }
      AddToolTip(c.hint, page, control, row.dica);
    }
  }
  focoSalvo_ = c.pcPrincipal;
}

void TfrmPrincipal::MostrarPagina(int index) {
  for (int page = 0; page < static_cast<int>(std::size(kPaginas)); ++page) {
    ShowWindow(controls_.*kPaginas[page].campo, page == index ? SW_SHOW : SW_HIDE);
  }
  if (index < 0 || index >= static_cast<int>(std::size(kPaginas))) return;
  if (const auto evento = kPaginas[index].aoMostrar) {
    Forward([&](MainWindowEvents& events) { (events.*evento)(); });
  }
}

void TfrmPrincipal::ShowHistory(const std::vector<HistoryRow>& rows) {
  if (!controls_.lvHistorico) return;
  PreencherLista(controls_.lvHistorico, rows, [](const HistoryRow& row) {
    return std::vector<std::string>{row.time, row.outcome, row.printer, row.size, row.reason};
  });
  dicasHistorico_.clear();
  for (const HistoryRow& row : rows) dicasHistorico_.push_back(Widen(HistoryTip(row)));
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
  std::string escolhida;
  if (const std::optional<std::size_t> selected = SelectedReprintable()) {
    escolhida = nomesReimpressao_[*selected];
  }
  PreencherLista(list, labels, [](const ReprintableLabel& label) {
    return std::vector<std::string>{label.name, label.time};
  });
  nomesReimpressao_.clear();
  for (const ReprintableLabel& label : labels) nomesReimpressao_.push_back(label.name);
  for (int index = 0; index < static_cast<int>(labels.size()); ++index) {
    if (escolhida.empty() || labels[index].name != escolhida) continue;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
    break;
  }
}

std::optional<std::size_t> TfrmPrincipal::SelectedReprintable() {
  if (!controls_.lvReimpressao) return std::nullopt;
  const LRESULT index = SendMessageW(controls_.lvReimpressao, LVM_GETNEXTITEM,
                                     static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (index < 0 || static_cast<std::size_t>(index) >= nomesReimpressao_.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void TfrmPrincipal::ShowHistoryPage() {
  if (!controls_.pcPrincipal) return;
  SendMessageW(controls_.pcPrincipal, TCM_SETCURSEL, paginaHistorico, 0);
  MostrarPagina(paginaHistorico);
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
  SetWindowTextW(label, Widen(sentence).c_str());
  FitToText(label);
  // No wider than the group box it sits in: a longer sentence ends in "…" at the box's edge.
  const int largura = Escalar(kLugarGroupBox34.width - 2 * LugarDe(idLabel1).left);
  RECT bounds;
  GetClientRect(label, &bounds);
  if (bounds.right > largura) {
    SetWindowPos(label, nullptr, 0, 0, largura, bounds.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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

void TfrmPrincipal::HideWindow() {
  if (handle_ && IsWindowVisible(handle_)) ShowWindow(handle_, SW_HIDE);
}

template <typename Event>
void TfrmPrincipal::Forward(Event&& event) noexcept {
  if (events_) Guarded(options_.errorBox, [&] { event(*events_); });
}

void TfrmPrincipal::FormCommand(int id, int code) {
  if (id == idLstImpressoras && code == LBN_SELCHANGE) {
    const auto index = static_cast<int>(SendMessageW(controls_.lstImpressoras, LB_GETCURSEL, 0, 0));
    Forward([&](MainWindowEvents& events) { events.lstImpressorasClick(index); });
    return;
  }
  if (code != BN_CLICKED) return;
  // Enter in a field: the keyboard navigation asks for the default command. In edtPorta that is
  // "Gravar".
  if (id == IDOK && controls_.edtPorta && GetFocus() == controls_.edtPorta) id = idBtnGravarPorta;
  for (const Clique& clique : kCliques) {
    if (clique.id == id) Forward([&](MainWindowEvents& events) { (events.*clique.evento)(); });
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
  if (!active) {
    const HWND focus = GetFocus();
    if (focus && IsChild(handle_, focus)) focoSalvo_ = focus;
    return;
  }
  SetFocus(focoSalvo_ && IsChild(handle_, focoSalvo_) ? focoSalvo_ : controls_.pcPrincipal);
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
      form->FormCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_TIMER:
      if (wParam != kIdTimerMonitorArgox || !form->events_) break;
      form->Forward([](MainWindowEvents& events) { events.TimerMonitorArgoxTimer(); });
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == form->controls_.pcPrincipal && header->code == TCN_SELCHANGE) {
        form->MostrarPagina(TabCtrl_GetCurSel(form->controls_.pcPrincipal));
      } else if (header->hwndFrom == form->controls_.lvHistorico &&
                 header->code == LVN_GETINFOTIPW) {
        form->lvHistoricoInfoTip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
      }
      return 0;
    }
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
      // Closing only asks the program to end; the window goes with its owner.
      form->Forward([](MainWindowEvents& events) { events.FormClose(); });
      return 0;
    case WM_QUERYENDSESSION: {
      // Logging off, shutting down, an installer closing the program: agreed at once between
      // passes. During a pass the program ends by itself once the label being printed is filed
      // (within the grace of a program asked to end); until then the session waits and the
      // system tells the user why.
      static constexpr wchar_t kMotivoDaEspera[] = L"Terminando de imprimir uma etiqueta";
      bool agora = true;
      form->Forward([&](MainWindowEvents& events) { agora = events.FormQueryEndSession(); });
      if (agora) return TRUE;
      ShutdownBlockReasonCreate(window, kMotivoDaEspera);
      return FALSE;
    }
    case WM_ENDSESSION:
      form->Forward([&](MainWindowEvents& events) { events.FormEndSession(wParam != FALSE); });
      return 0;
    case WM_DESTROY:
      if (!form->destruindo_) form->Forward([](MainWindowEvents& events) { events.FormDestroy(); });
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
