#include "win/label_window_win.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "program/app_info.h"
#include "program/window_design.h"
#include "support/module_win.h"
#include "support/utf16_win.h"
#include "win/controls_win.h"
#include "win/window_parts_win.h"
#include "win/window_proc_win.h"

namespace kalvero {

namespace {

namespace lw = label_window;

constexpr char kErroCriarJanela[] = "Unable to create the label window";

// What "Salvar imagem…" gives a name without one.
constexpr wchar_t kExtensaoPng[] = L"png";
// Long enough for any path Windows gives a program that is not long-path aware, terminator
// included.
constexpr std::size_t kTamanhoCaminho = 32768;

// A refused search is told in dark red, as a refused choice on "Impressora".
constexpr COLORREF kCorProblema = RGB(192, 0, 0);
// The text of a job that is no label, in columns as it was written.
constexpr wchar_t kFonteFixa[] = L"Courier New";

// The window's grid, the one of the main window's pages (program/window_design.h), in 96-DPI
// pixels; only the picture and the list of entries found grow with the window.
namespace grade {
using namespace page_grid;
// A filter's field beside its label.
constexpr int kLarguraResultado = 110;
constexpr int kLarguraDia = 90;
// The zoom's buttons: two with words, two with a sign.
constexpr int kBotaoZoom = 75;
constexpr int kBotaoSinal = 30;
// The record's line: the time, the outcome, the printer and the size on a line, a wrapped reason
// on the next two.
constexpr int kAlturaRegistro = 3 * kLineHeight;
// The texts found and what was not drawn: five rows each.
constexpr int kAlturaListas = 84;
// The texts found take this share of the width under the picture, what was not drawn the rest.
constexpr int kParteConteudo = 60;
}  // namespace grade

// Control ids, clear of IDOK and IDCANCEL, which the keyboard navigation sends for Enter and
// Escape.
enum Id : int {
  kIdRotulo = 100,  // every label: none reports anything
  kIdProcurar,
  kIdResultado,
  kIdDia,
  kIdEncontradas,
  kIdEtiqueta,
  kIdTextoTrabalho,
  kIdAjustar,
  kIdTamanhoReal,
  kIdMenos,
  kIdMais,
  kIdConteudo,
  kIdIgnorados,
  kIdImprimirDeNovo,
  kIdSalvarImagem,
};

constexpr DWORD kFilho = WS_CHILD | WS_VISIBLE;
constexpr DWORD kParada = kFilho | WS_TABSTOP;
// One row chosen at a time, still shown chosen when the list loses the focus.
constexpr DWORD kLista =
    kParada | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;

HWND Criar(DWORD exStyle, const wchar_t* windowClass, const std::string& text, DWORD style,
           HWND parent, int id) {
  const HWND child = CreateChild(exStyle, windowClass, text, style, RECT{0, 0, 10, 10}, parent, id);
  if (!child) throw std::runtime_error(kErroCriarJanela);
  return child;
}

// A label whose underlined letter (Alt and the letter) reaches the control after it.
HWND Rotulo(HWND parent, const std::string& text) {
  return Criar(0, WC_STATICW, text, kFilho | SS_LEFTNOWORDWRAP, parent, kIdRotulo);
}

HWND Mensagem(HWND parent) {
  return Criar(0, WC_STATICW, "", kFilho | SS_LEFT | SS_NOPREFIX, parent, kIdRotulo);
}

HWND Botao(HWND parent, const std::string& text, int id) {
  return Criar(0, WC_BUTTONW, text, kParada | BS_PUSHBUTTON, parent, id);
}

HWND Campo(HWND parent, const char* cue, int id) {
  const HWND field =
      Criar(WS_EX_CLIENTEDGE, WC_EDITW, "", kParada | ES_LEFT | ES_AUTOHSCROLL, parent, id);
  SendMessageW(field, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Widen(cue).c_str()));
  return field;
}

// A list of texts, one column as wide as the list with no header; a text it cuts shows whole
// under the mouse.
HWND ListaDeTextos(HWND parent, int id) {
  const HWND list =
      Criar(WS_EX_CLIENTEDGE, WC_LISTVIEWW, "", kLista | LVS_NOCOLUMNHEADER, parent, id);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 100;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  return list;
}

void Colocar(HWND control, int left, int top, int width, int height) {
  SetWindowPos(control, nullptr, left, top, std::max(width, 0), std::max(height, 0),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

int LarguraDe(HWND control) {
  RECT bounds;
  GetWindowRect(control, &bounds);
  return static_cast<int>(bounds.right - bounds.left);
}

// The one column as wide as the list, or as its widest text when that is wider: a long text is
// read by scrolling, with the mouse or the arrow keys.
void AjustarColuna(HWND list) {
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
  const auto widest = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
  RECT client;
  GetClientRect(list, &client);
  const bool rowsScroll = (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0;
  // The vertical bar may yet come when the rows are more than it shows.
  const int room = client.right - (rowsScroll ? 0 : GetSystemMetrics(SM_CXVSCROLL));
  if (widest < room) SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, room);
}

void PreencherTextos(HWND list, const std::vector<std::string>& texts) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(texts.size());
  for (const std::string& text : texts) rows.push_back({text});
  FillReport(list, rows);
  AjustarColuna(list);
}

// The edit control's line ends: "\r\n".
std::wstring ComQuebrasDoWindows(const std::string& text) {
  std::wstring wide;
  for (const wchar_t character : Widen(text)) {
    if (character == L'\n' && (wide.empty() || wide.back() != L'\r')) wide += L'\r';
    wide += character;
  }
  return wide;
}

// The folder "Salvar imagem…" starts in: the user's pictures, else documents; empty when Windows
// knows neither.
std::wstring PastaDeImagens() {
  for (const KNOWNFOLDERID& folder : {FOLDERID_Pictures, FOLDERID_Documents}) {
    PWSTR path = nullptr;
    const HRESULT found = SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &path);
    std::wstring text = SUCCEEDED(found) && path ? path : L"";
    CoTaskMemFree(path);
    if (!text.empty()) return text;
  }
  return {};
}

}  // namespace

std::optional<std::filesystem::path> AskImageFile(HWND owner, const std::string& title,
                                                  const std::string& suggested) {
  std::wstring file(kTamanhoCaminho, L'\0');
  const std::wstring name = Widen(suggested).substr(0, kTamanhoCaminho - 1);
  std::copy(name.begin(), name.end(), file.begin());
  const std::wstring caption = Widen(title);
  const std::wstring folder = PastaDeImagens();
  // "Imagens PNG (*.png)", then its pattern: the chooser's one kind of file, its list ending in an
  // empty name.
  const std::string pattern = lw::kPadraoImagem;
  std::wstring filter = Widen(std::string(lw::kTipoImagem) + " (" + pattern + ")");
  filter.push_back(L'\0');
  filter += Widen(pattern);
  filter.push_back(L'\0');
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = filter.c_str();
  request.nFilterIndex = 1;
  request.lpstrFile = file.data();
  request.nMaxFile = static_cast<DWORD>(file.size());
  request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  request.lpstrTitle = caption.c_str();
  request.lpstrDefExt = kExtensaoPng;
  request.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                  OFN_NOCHANGEDIR | OFN_NOREADONLYRETURN;
  if (!GetSaveFileNameW(&request)) return std::nullopt;
  return std::filesystem::path(file.c_str());
}

TfrmEtiqueta::TfrmEtiqueta(TfrmEtiquetaOptions options) : options_(std::move(options)) {
  dpi_ = options_.dpi > 0 ? options_.dpi : ScreenDpi(window_design::kDpi);
  try {
    CriarRecursos();
    CriarJanela();
    CriarComponentes();
    Dispor();
  } catch (...) {
    Destroy();
    picture_.reset();
    throw;
  }
}

TfrmEtiqueta::~TfrmEtiqueta() {
  Destroy();
  // Its window went with the window, a child of it.
  picture_.reset();
}

void TfrmEtiqueta::Destroy() {
  destruindo_ = true;
  if (handle_) DestroyWindow(handle_);
}

int TfrmEtiqueta::Escalar(int designValue) const {
  return MulDiv(designValue, dpi_, window_design::kDpi);
}

void TfrmEtiqueta::CriarRecursos() {
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                     ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  // The classic dialog font of the main window's pages; the signs in the window's own font, as
  // the main window's tab strip: the classic one has no minus sign.
  using window_design::FontRole;
  using window_design::kFonts;
  fonte_ = CreateDesignFont(kFonts[static_cast<int>(FontRole::Classic)], dpi_);
  fonteSinais_ = CreateDesignFont(kFonts[static_cast<int>(FontRole::Window)], dpi_);
  // A job that is no label keeps its columns.
  LOGFONTW fixa{};
  GetObjectW(fonte_.get(), sizeof fixa, &fixa);
  fixa.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::wcsncpy(fixa.lfFaceName, kFonteFixa, LF_FACESIZE - 1);
  fonteFixa_.reset(CreateFontIndirectW(&fixa));
  icones_ = LoadAppIcons();
}

void TfrmEtiqueta::CriarJanela() {
  if (!RegisterWindowClass(kClasseFrmEtiqueta, &WindowProcedure::Of<TfrmEtiqueta>)) {
    throw std::runtime_error(kErroCriarJanela);
  }
  // A window of its own with its own taskbar button, not owned by the main window, which may be
  // hidden in the tray while this one stays open.
  constexpr DWORD kEstilo = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  constexpr DWORD kEstiloEstendido = WS_EX_CONTROLPARENT;
  if (!CreateTopLevelWindow(kClasseFrmEtiqueta, kEstilo, kEstiloEstendido,
                            Escalar(lw::kClientWidth), Escalar(lw::kClientHeight), this, icones_)) {
    throw std::runtime_error(kErroCriarJanela);
  }
}

void TfrmEtiqueta::CriarComponentes() {
  auto& c = controls_;
  const HWND w = handle_;
  // Created in the keyboard order (label_window::kKeyboardOrder), each label just before the
  // control its letter reaches.
  c.lblProcurar = Rotulo(w, lw::kTextoProcurar);
  c.edtProcurar = Campo(w, lw::kDicaProcurar, kIdProcurar);
  c.lblResultado = Rotulo(w, lw::kTextoResultado);
  c.cbResultado =
      Criar(0, WC_COMBOBOXW, "", kParada | CBS_DROPDOWNLIST | WS_VSCROLL, w, kIdResultado);
  for (const lw::OutcomeChoice& choice : lw::kOutcomeChoices) {
    SendMessageW(c.cbResultado, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Widen(choice.text).c_str()));
  }
  SendMessageW(c.cbResultado, CB_SETCURSEL, 0, 0);
  c.lblDia = Rotulo(w, lw::kTextoDia);
  c.edtDia = Campo(w, lw::kDicaDia, kIdDia);
  c.lblEncontradas = Mensagem(w);
  c.lvEncontradas = Criar(WS_EX_CLIENTEDGE, WC_LISTVIEWW, "", kLista, w, kIdEncontradas);
  SendMessageW(c.lvEncontradas, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
  AddReportColumns(c.lvEncontradas, lw::kFoundColumns, dpi_);
  picture_ = std::make_unique<PictureView>(
      w, kIdEtiqueta, RECT{0, 0, 10, 10},
      PictureViewEvents{
          .character = [this](wchar_t character) { return TeclaDeZoom(character); },
          .wheel =
              [this](int notches) {
                Forward([&](LabelWindowEvents& events) { events.ZoomWheel(notches); });
              },
          .resized = [this] { InformarArea(); },
      });
  c.pbEtiqueta = picture_->Handle();
  c.edtTextoTrabalho = Criar(WS_EX_CLIENTEDGE, WC_EDITW, "",
                             WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                 ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                             w, kIdTextoTrabalho);
  c.btnAjustar = Botao(w, lw::kTextoAjustar, kIdAjustar);
  c.btnTamanhoReal = Botao(w, lw::kTextoTamanhoReal, kIdTamanhoReal);
  c.btnMenos = Botao(w, lw::kTextoMenos, kIdMenos);
  c.btnMais = Botao(w, lw::kTextoMais, kIdMais);
  c.lblZoom = Mensagem(w);
  c.lblRegistro = Mensagem(w);
  c.lblDetalhes = Mensagem(w);
  c.lblConteudo = Rotulo(w, lw::kTextoConteudo);
  c.lvConteudo = ListaDeTextos(w, kIdConteudo);
  c.lblIgnorados = Rotulo(w, lw::kTextoIgnorados);
  c.lvIgnorados = ListaDeTextos(w, kIdIgnorados);
  c.btnImprimirDeNovo = Botao(w, lw::kTextoImprimirDeNovo, kIdImprimirDeNovo);
  c.btnSalvarImagem = Botao(w, lw::kTextoSalvarImagem, kIdSalvarImagem);
  EnableWindow(c.btnImprimirDeNovo, FALSE);
  EnableWindow(c.btnSalvarImagem, FALSE);

  for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonte_.get()), FALSE);
  }
  SendMessageW(c.edtTextoTrabalho, WM_SETFONT, reinterpret_cast<WPARAM>(fonteFixa_.get()), FALSE);
  for (const HWND sign : {c.btnMenos, c.btnMais}) {
    SendMessageW(sign, WM_SETFONT, reinterpret_cast<WPARAM>(fonteSinais_.get()), FALSE);
  }
  // The zoom keys work in the lists too, which would otherwise look the character up in their
  // rows; the wheel over the picture zooms it also while another control has the focus, which
  // would otherwise keep it (a list scrolls, the outcome changes, a field swallows it).
  for (const HWND control :
       {c.edtProcurar, c.cbResultado, c.edtDia, c.lvEncontradas, c.lvConteudo, c.lvIgnorados}) {
    SetWindowSubclass(control, &TfrmEtiqueta::ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
  }

  c.hint = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, w, nullptr, ModuleInstance(), nullptr);
  if (c.hint) {
    AddToolTip(c.hint, w, c.btnAjustar, lw::kDicaAjustar);
    AddToolTip(c.hint, w, c.btnTamanhoReal, lw::kDicaTamanhoReal);
    AddToolTip(c.hint, w, c.btnMenos, lw::kDicaMenos);
    AddToolTip(c.hint, w, c.btnMais, lw::kDicaMais);
  }
  focoSalvo_.Keep(c.edtProcurar);
}

void TfrmEtiqueta::Dispor() {
  using namespace grade;
  const auto& c = controls_;
  if (!c.btnSalvarImagem) return;
  RECT client;
  GetClientRect(handle_, &client);
  const int m = Escalar(kMargin);
  const int gap = Escalar(kRelatedGap);
  const int block = Escalar(kBlockGap);
  const int field = Escalar(kFieldHeight);
  const int button = Escalar(kButtonHeight);
  const int line = Escalar(kLineHeight);
  const int labelToControl = Escalar(kLabelToControl);
  const int right = client.right - m;
  const int bottom = client.bottom - m;

  // The search along the top: the field takes what the filters leave.
  const int textTop = m + (field - line) / 2;
  for (const HWND label : {c.lblProcurar, c.lblResultado, c.lblDia}) FitToText(label);
  int x = right - Escalar(kLarguraDia);
  Colocar(c.edtDia, x, m, Escalar(kLarguraDia), field);
  x -= gap + LarguraDe(c.lblDia);
  Colocar(c.lblDia, x, textTop, LarguraDe(c.lblDia), line);
  x -= block + Escalar(kLarguraResultado);
  // A drop-down list's height is its list's, open.
  Colocar(c.cbResultado, x, m, Escalar(kLarguraResultado),
          field + static_cast<int>(std::size(lw::kOutcomeChoices)) * (line + 3));
  x -= gap + LarguraDe(c.lblResultado);
  Colocar(c.lblResultado, x, textTop, LarguraDe(c.lblResultado), line);
  Colocar(c.lblProcurar, m, textTop, LarguraDe(c.lblProcurar), line);
  const int searchLeft = m + LarguraDe(c.lblProcurar) + gap;
  Colocar(c.edtProcurar, searchLeft, m, x - block - searchLeft, field);

  // What was found, at the left, from under the search to the bottom, how many under it.
  const int top = m + field + block;
  const int foundWidth = Escalar(lw::kFoundListWidth);
  Colocar(c.lvEncontradas, m, top, foundWidth, bottom - line - gap - top);
  Colocar(c.lblEncontradas, m, bottom - line, foundWidth, line);

  // The entry at the right: the picture with its zoom under it, the label's details and the
  // record's line, what the label says, and the buttons at the bottom.
  const int left = m + foundWidth + block;
  const int width = right - left;
  const int buttonsTop = bottom - button;
  const int wide = Escalar(kButtonWidth);
  Colocar(c.btnSalvarImagem, right - wide, buttonsTop, wide, button);
  Colocar(c.btnImprimirDeNovo, right - 2 * wide - gap, buttonsTop, wide, button);
  const int listsTop = buttonsTop - block - Escalar(kAlturaListas);
  const int listsLabelTop = listsTop - labelToControl;
  const int contentWidth = (width - block) * kParteConteudo / 100;
  const int skippedLeft = left + contentWidth + block;
  Colocar(c.lblConteudo, left, listsLabelTop, contentWidth, line);
  Colocar(c.lvConteudo, left, listsTop, contentWidth, Escalar(kAlturaListas));
  Colocar(c.lblIgnorados, skippedLeft, listsLabelTop, right - skippedLeft, line);
  Colocar(c.lvIgnorados, skippedLeft, listsTop, right - skippedLeft, Escalar(kAlturaListas));
  for (const HWND list : {c.lvConteudo, c.lvIgnorados}) AjustarColuna(list);
  // The details of the picture right under it; the record's line, whose reason may take two
  // more lines, under them.
  const int recordTop = listsLabelTop - block - Escalar(kAlturaRegistro);
  Colocar(c.lblRegistro, left, recordTop, width, Escalar(kAlturaRegistro));
  const int detailsTop = recordTop - gap - line;
  Colocar(c.lblDetalhes, left, detailsTop, width, line);
  const int toolsTop = detailsTop - gap - button;
  int toolsLeft = left;
  for (const auto& [tool, toolWidth] :
       {std::pair{c.btnAjustar, kBotaoZoom}, std::pair{c.btnTamanhoReal, kBotaoZoom},
        std::pair{c.btnMenos, kBotaoSinal}, std::pair{c.btnMais, kBotaoSinal}}) {
    Colocar(tool, toolsLeft, toolsTop, Escalar(toolWidth), button);
    toolsLeft += Escalar(toolWidth) + gap;
  }
  Colocar(c.lblZoom, toolsLeft + gap, toolsTop + (button - line) / 2, right - toolsLeft - gap,
          line);
  const int pictureHeight = toolsTop - gap - top;
  Colocar(c.pbEtiqueta, left, top, width, pictureHeight);
  Colocar(c.edtTextoTrabalho, left, top, width, pictureHeight);
}

void TfrmEtiqueta::InformarArea() {
  if (!picture_) return;
  const SIZE room = picture_->Room();
  // In the design's pixels, as the program measures the scale.
  const int width = MulDiv(room.cx, window_design::kDpi, dpi_);
  const int height = MulDiv(room.cy, window_design::kDpi, dpi_);
  Forward([&](LabelWindowEvents& events) { events.PictureAreaResized(width, height); });
}

bool TfrmEtiqueta::TeclaDeZoom(wchar_t character) {
  const std::optional<ZoomCommand> command = ZoomOfKey(static_cast<char32_t>(character));
  if (!command) return false;
  Forward([&](LabelWindowEvents& events) { events.Zoom(*command); });
  return true;
}

bool TfrmEtiqueta::RodaSobreAImagem(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_MOUSEWHEEL || !picture_ || !picture_->Handle()) return false;
  const POINT cursor{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT picture;
  if (!GetWindowRect(picture_->Handle(), &picture) || !PtInRect(&picture, cursor)) return false;
  SendMessageW(picture_->Handle(), message, wParam, lParam);
  return true;
}

LRESULT CALLBACK TfrmEtiqueta::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR self) noexcept {
  auto& window = *reinterpret_cast<TfrmEtiqueta*>(self);
  bool taken = false;
  const auto& c = window.controls_;
  const bool list =
      control == c.lvEncontradas || control == c.lvConteudo || control == c.lvIgnorados;
  if (message == WM_CHAR && list) {
    Guarded(window.options_.errorBox,
            [&] { taken = window.TeclaDeZoom(static_cast<wchar_t>(wParam)); });
  } else if (message == WM_MOUSEWHEEL) {
    Guarded(window.options_.errorBox,
            [&] { taken = window.RodaSobreAImagem(message, wParam, lParam); });
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, &TfrmEtiqueta::ControlProc, id);
  }
  if (taken) return 0;
  return DefSubclassProc(control, message, wParam, lParam);
}

void TfrmEtiqueta::ShowLabelWindow() {
  if (!handle_) return;
  ShowWindow(handle_, IsIconic(handle_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(handle_);
  InformarArea();
}

void TfrmEtiqueta::HideLabelWindow() {
  if (handle_ && IsWindowVisible(handle_)) ShowWindow(handle_, SW_HIDE);
}

void TfrmEtiqueta::ShowSearch(const std::string& text, std::size_t outcomeChoice,
                              const std::string& day) {
  if (!handle_) return;
  preenchendo_ = true;
  SetWindowTextW(controls_.edtProcurar, Widen(text).c_str());
  SendMessageW(controls_.cbResultado, CB_SETCURSEL,
               outcomeChoice < std::size(lw::kOutcomeChoices) ? outcomeChoice : 0, 0);
  SetWindowTextW(controls_.edtDia, Widen(day).c_str());
  preenchendo_ = false;
}

void TfrmEtiqueta::ShowFound(const std::vector<FoundRow>& rows, std::optional<std::size_t> chosen) {
  const HWND list = controls_.lvEncontradas;
  if (!list) return;
  preenchendo_ = true;
  std::vector<std::vector<std::string>> texts;
  texts.reserve(rows.size());
  for (const FoundRow& row : rows) texts.push_back(FoundColumns(row));
  FillReport(list, texts);
  if (chosen && *chosen < rows.size()) {
    ChooseRow(list, *chosen);
    SendMessageW(list, LVM_ENSUREVISIBLE, *chosen, FALSE);
  }
  preenchendo_ = false;
}

void TfrmEtiqueta::ShowSearchMessage(const std::string& text, bool problem) {
  if (!controls_.lblEncontradas) return;
  mensagemProblema_ = problem;
  SetWindowTextW(controls_.lblEncontradas, Widen(text).c_str());
  InvalidateRect(controls_.lblEncontradas, nullptr, TRUE);
}

void TfrmEtiqueta::ShowEntry(const LabelWindowEntry& entry) {
  if (!handle_) return;
  const auto& c = controls_;
  SetWindowTextW(handle_, Widen(entry.title.empty() ? kApplicationTitle : entry.title).c_str());
  SetWindowTextW(c.lblRegistro, Widen(entry.recordLine).c_str());
  SetWindowTextW(c.lblDetalhes, Widen(entry.details).c_str());
  PreencherTextos(c.lvConteudo, entry.contents);
  PreencherTextos(c.lvIgnorados, entry.skipped);
  const bool asText = !entry.picture && !entry.plainText.empty();
  const HWND focus = GetFocus();
  if (entry.picture) {
    const render::LabelPicture& picture = *entry.picture;
    picture_->ShowPicture(picture.width, picture.height, picture.pixels);
  } else {
    picture_->ShowPicture(0, 0, {});
    picture_->ShowMessage(entry.message);
  }
  SetWindowTextW(c.edtTextoTrabalho, asText ? ComQuebrasDoWindows(entry.plainText).c_str() : L"");
  ShowWindow(c.edtTextoTrabalho, asText ? SW_SHOW : SW_HIDE);
  ShowWindow(c.pbEtiqueta, asText ? SW_HIDE : SW_SHOW);
  EnableWindow(c.btnImprimirDeNovo, entry.canReprint);
  EnableWindow(c.btnSalvarImagem, entry.canSave);
  // The focus does not stay on what went away or was switched off: it goes on to the next stop.
  if (focus && IsChild(handle_, focus) && (!IsWindowVisible(focus) || !IsWindowEnabled(focus))) {
    const HWND stand = focus == c.edtTextoTrabalho ? c.pbEtiqueta
                       : focus == c.pbEtiqueta     ? c.edtTextoTrabalho
                                                   : GetNextDlgTabItem(handle_, focus, FALSE);
    if (stand) SetFocus(stand);
  }
}

void TfrmEtiqueta::ShowZoom(double scale, const std::string& text) {
  if (!picture_ || !controls_.lblZoom) return;
  // The program's scale is in the design's pixels; the screen's may be more.
  picture_->SetScale(scale * dpi_ / window_design::kDpi);
  SetWindowTextW(controls_.lblZoom, Widen(text).c_str());
}

std::optional<std::filesystem::path> TfrmEtiqueta::ChooseImageFile(const std::string& title,
                                                                   const std::string& suggested) {
  return options_.imageFile(handle_, title, suggested);
}

LabelSearch TfrmEtiqueta::PesquisaDigitada() const {
  const LRESULT choice = SendMessageW(controls_.cbResultado, CB_GETCURSEL, 0, 0);
  return LabelSearch{WindowTextOf(controls_.edtProcurar),
                     choice < 0 ? 0u : static_cast<std::size_t>(choice),
                     WindowTextOf(controls_.edtDia)};
}

template <typename Event>
void TfrmEtiqueta::Forward(Event&& event) noexcept {
  if (!events_ || destruindo_) return;
  ++reporting_;
  Guarded(options_.errorBox, [&] { event(*events_); });
  --reporting_;
}

void TfrmEtiqueta::FormCommand(int id, int code) {
  const auto zoom = [&](ZoomCommand command) {
    if (code == BN_CLICKED) Forward([&](LabelWindowEvents& events) { events.Zoom(command); });
  };
  switch (id) {
    case kIdProcurar:
    case kIdDia:
      if (code != EN_CHANGE || preenchendo_) return;
      Forward([&](LabelWindowEvents& events) { events.SearchChanged(PesquisaDigitada()); });
      return;
    case kIdResultado:
      if (code != CBN_SELCHANGE || preenchendo_) return;
      Forward([&](LabelWindowEvents& events) { events.SearchChanged(PesquisaDigitada()); });
      return;
    case kIdAjustar:
      zoom(ZoomCommand::Fit);
      return;
    case kIdTamanhoReal:
      zoom(ZoomCommand::Actual);
      return;
    case kIdMenos:
      zoom(ZoomCommand::Out);
      return;
    case kIdMais:
      zoom(ZoomCommand::In);
      return;
    case kIdImprimirDeNovo:
      if (code == BN_CLICKED) {
        Forward([](LabelWindowEvents& events) { events.btnImprimirDeNovoEtiquetaClick(); });
      }
      return;
    case kIdSalvarImagem:
      if (code == BN_CLICKED) {
        Forward([](LabelWindowEvents& events) { events.btnSalvarImagemClick(); });
      }
      return;
    case IDCANCEL:
      // Escape, as the close box.
      FormClose();
      return;
  }
}

void TfrmEtiqueta::FormNotify(const NMHDR& header) {
  if (header.hwndFrom != controls_.lvEncontradas || header.code != LVN_ITEMCHANGED ||
      preenchendo_) {
    return;
  }
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // Chosen with the mouse or the arrow keys: a row that became selected.
  if (change.iItem < 0 || !(change.uChanged & LVIF_STATE) || !(change.uNewState & LVIS_SELECTED) ||
      (change.uOldState & LVIS_SELECTED)) {
    return;
  }
  const auto index = static_cast<std::size_t>(change.iItem);
  Forward([&](LabelWindowEvents& events) { events.FoundChosen(index); });
}

LRESULT TfrmEtiqueta::FormCtlColorStatic(HDC dc, HWND control) {
  const LRESULT brush = DefWindowProcW(handle_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(control));
  if (control == controls_.lblEncontradas && mensagemProblema_) SetTextColor(dc, kCorProblema);
  return brush;
}

void TfrmEtiqueta::FormActivate(bool active) {
  // The control that had the focus gets it back when the window is active again.
  if (active) {
    focoSalvo_.Return(handle_, controls_.edtProcurar);
  } else {
    focoSalvo_.Leave(handle_);
  }
}

void TfrmEtiqueta::FormClose() {
  HideLabelWindow();
  Forward([](LabelWindowEvents& events) { events.LabelWindowClosed(); });
}

LRESULT TfrmEtiqueta::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      handle_ = window;
      break;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) Dispor();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      RECT least{0, 0, Escalar(lw::kMinClientWidth), Escalar(lw::kMinClientHeight)};
      AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
      limits->ptMinTrackSize = POINT{least.right - least.left, least.bottom - least.top};
      return 0;
    }
    case WM_COMMAND:
      FormCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      FormNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return FormCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NEXTDLGCTL: {
      // A multi-line field passes Tab on to its window, as in a dialog: wParam names the control
      // (LOWORD(lParam) set) or asks for the one before (non-zero) or after.
      const HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
      if (target) SetFocus(target);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // The wheel over the picture zooms it, whichever control has the focus (a control that
      // does not use the wheel passes it to its window).
      if (RodaSobreAImagem(message, wParam, lParam)) return 0;
      break;
    case WM_ACTIVATE:
      if (HIWORD(wParam)) break;  // minimised
      FormActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      FormActivate(true);
      return 0;
    case WM_CLOSE:
      // Only hidden: the next entry shows it again where the user left it.
      FormClose();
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
