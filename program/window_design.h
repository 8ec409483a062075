// The main window frmPrincipal as designed, once for both shells: its pages ("Controle",
// "Impressora", "Histórico"), and for each control its design name, kind, text, place, font role,
// list columns and what its events tell the program. Places are pixels at the design's 96 dots per
// inch, relative to the control's page, or to the group box before it for the controls it frames;
// the Win32 shell scales them to the screen's setting; Qt, whose logical pixels follow the screen
// by themselves, scales them to the desktop's font (program/design_scale.h). A shell only maps a
// kind to its native control and forwards the events it names.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>

#include "program/program_ports.h"

namespace kalvero {

// A control's place at the design's dots per inch, relative to its parent.
struct DesignBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

namespace window_design {

// The dots per inch the places are given for.
inline constexpr int kDpi = 96;
// The window's client area, all of it the page control's.
inline constexpr int kClientWidth = 579;
inline constexpr int kClientHeight = 298;

}  // namespace window_design

// The pages "Impressora" and "Histórico" follow one grid, the one the page "Controle" was drawn on
// (its margin, the space between a label and its field, its buttons' size), so switching pages
// never makes the window look like another program's.
namespace page_grid {

// A page's client area: the window's client area less the tab strip and the tab control's frame.
inline constexpr int kPageWidth = 571;
inline constexpr int kPageHeight = 270;
// From the page's edges to its controls, as "Controle"'s group box and status line.
inline constexpr int kMargin = 5;
// From a label's top to the top of the control it names, as "Pasta sendo monitorada" above the
// folder field.
inline constexpr int kLabelToControl = 19;
// Between controls that belong together (a field and its button, a field and its message).
inline constexpr int kRelatedGap = 6;
// Between one block of a page and the label of the next.
inline constexpr int kBlockGap = 12;
// A push button, as "Minimizar" (25 high as every button of "Controle"); a one-line field, as the
// folder's.
inline constexpr int kButtonWidth = 147;
inline constexpr int kButtonHeight = 25;
inline constexpr int kFieldHeight = 21;
// One line of the classic dialog font.
inline constexpr int kLineHeight = 13;

inline constexpr int kContentWidth = kPageWidth - 2 * kMargin;
inline constexpr int kContentBottom = kPageHeight - kMargin;
// Buttons stand at the right margin; what they act on fills the width left of them.
inline constexpr int kButtonLeft = kPageWidth - kMargin - kButtonWidth;
inline constexpr int kBesideButtonWidth = kButtonLeft - kRelatedGap - kMargin;

// A refusal's reason may wrap: room for three lines.
inline constexpr int kMessageHeight = 3 * kLineHeight;
// The kept labels' list: its header and three rows.
inline constexpr int kReprintListHeight = 80;

// The page "Impressora": the list of printers fills what the field, its button and the message
// line below leave.
struct PrinterPage {
  DesignBounds lblImpressoras;  // sized to its text: only left and top count
  DesignBounds lstImpressoras;
  DesignBounds lblPorta;  // sized to its text
  DesignBounds edtPorta;
  DesignBounds btnGravarPorta;
  DesignBounds lblMensagemPorta;
};

constexpr PrinterPage MakePrinterPage() {
  PrinterPage page;
  page.lblMensagemPorta = {kMargin, kContentBottom - kMessageHeight, kContentWidth, kMessageHeight};
  page.btnGravarPorta = {kButtonLeft, page.lblMensagemPorta.top - kRelatedGap - kButtonHeight,
                         kButtonWidth, kButtonHeight};
  // Centred on the button beside it.
  page.edtPorta = {kMargin, page.btnGravarPorta.top + (kButtonHeight - kFieldHeight) / 2,
                   kBesideButtonWidth, kFieldHeight};
  page.lblPorta = {kMargin, page.btnGravarPorta.top - kLabelToControl};
  page.lblImpressoras = {kMargin, kMargin};
  const int listTop = kMargin + kLabelToControl;
  page.lstImpressoras = {kMargin, listTop, kContentWidth, page.lblPorta.top - kBlockGap - listTop};
  return page;
}

// The page "Histórico": the record fills what the list of kept labels and the chosen entry's
// whole text under it leave.
struct HistoryPage {
  DesignBounds lvHistorico;
  DesignBounds lblRegistroEscolhido;
  DesignBounds btnVerEtiqueta;
  DesignBounds lblEtiquetasGuardadas;  // sized to its text
  DesignBounds lvReimpressao;
  DesignBounds btnImprimirDeNovo;
};

constexpr HistoryPage MakeHistoryPage() {
  HistoryPage page;
  const int keptTop = kContentBottom - kReprintListHeight;
  page.lvReimpressao = {kMargin, keptTop, kBesideButtonWidth, kReprintListHeight};
  page.btnImprimirDeNovo = {kButtonLeft, keptTop, kButtonWidth, kButtonHeight};
  page.lblEtiquetasGuardadas = {kMargin, keptTop - kLabelToControl};
  // The time, the outcome, the printer and the size on a line, two for the reason; the button
  // that shows the entry's label beside it, as "Imprimir de novo" beside the kept labels.
  page.lblRegistroEscolhido = {kMargin, page.lblEtiquetasGuardadas.top - kBlockGap - kMessageHeight,
                               kBesideButtonWidth, kMessageHeight};
  page.btnVerEtiqueta = {kButtonLeft, page.lblRegistroEscolhido.top, kButtonWidth, kButtonHeight};
  page.lvHistorico = {kMargin, kMargin, kContentWidth,
                      page.lblRegistroEscolhido.top - kRelatedGap - kMargin};
  return page;
}

inline constexpr PrinterPage kPrinterPage = MakePrinterPage();
inline constexpr HistoryPage kHistoryPage = MakeHistoryPage();

}  // namespace page_grid

namespace window_design {

// The tab strip's design name; it is drawn in the window's font.
inline constexpr char kTabStripName[] = "pcPrincipal";

// The fonts of the design: the window's (Tahoma), and the classic dialog font of the group box,
// the status line and the newer pages. Heights are character heights in pixels, without the
// internal leading.
enum class FontRole : int {
  Window,
  Classic,
  ClassicBold,
  Status,
  StatusBold,
  None,
};
struct FontDesign {
  const char* face;
  int pixels;
  bool bold;
};
// Indexed by FontRole.
inline constexpr FontDesign kFonts[] = {
    {"Tahoma", 11, false},         // Window
    {"MS Sans Serif", 11, false},  // Classic
    {"MS Sans Serif", 11, true},   // ClassicBold
    {"MS Sans Serif", 16, false},  // Status
    {"MS Sans Serif", 16, true},   // StatusBold
};
static_assert(std::size(kFonts) == static_cast<std::size_t>(FontRole::None));
inline constexpr FontRole kTabStripFont = FontRole::Window;

// The pictures a button shows; each shell has them among its resources.
enum class Picture : int { Folder, Minimizar, None };

// What a control is.
enum class Kind {
  Label,            // one line sized to its text: only the left and top of its place count
  CentredLabel,     // one line of fixed size, the text centred
  Bevel,            // an etched line along its top edge; it may run past the page, which cuts it
  GroupBox,         // a frame with a caption; the rows marked `inGroup` after it are placed in it
  ReadOnlyField,    // a field that only shows (the monitored folder: the program owns it)
  Field,            // a field the user types into
  List,             // a list of texts, one picked at a time
  Report,           // rows in columns under a header, one row picked at a time
  Message,          // a label of fixed size whose text wraps
  Button,           // a push button
  FocuslessButton,  // a picture button that never takes the keyboard focus
};

// Whether Tab reaches a control of this kind. The keyboard order of a page is its controls that
// Tab reaches, in creation order (the one marked `firstInKeyboard` ahead of them), then the tab
// strip, and round again. The read-only field is left out: the program owns its text.
constexpr bool InKeyboardOrder(Kind kind) {
  switch (kind) {
    case Kind::Field:
    case Kind::List:
    case Kind::Report:
    case Kind::Button:
      return true;
    default:
      return false;
  }
}

// One column of a report; width in pixels.
enum class Align { Left, Right };
struct ColumnDesign {
  const char* text;
  int width;
  Align align = Align::Left;
  // The widest text the column must show whole, whatever the shell's font; null: its header.
  const char* widest = nullptr;
};
// From a column's edge to its text, in the header and in the rows, as the Windows list view leaves
// it: a right-aligned text is never crowded against the next column's.
inline constexpr int kColumnTextInset = 6;
// A time as the lists show it, in the widest digits, and the largest size "Bytes" shows whole.
inline constexpr char kWidestTime[] = "00/00/0000 00:00:00";
inline constexpr char kWidestSize[] = "9999999";
// In the order of HistoryRow's texts. Together no wider than the list less its frame and its
// scroll bar, so no row scrolls sideways; the reason, the longest text, has what is left. "Bytes"
// shows seven digits whole (a label of up to 9 999 999 bytes) in either shell's list font.
// One column per line reads better.
// clang-format off
inline constexpr ColumnDesign kHistoryColumns[] = {
    {"Data e hora", 118, Align::Left, kWidestTime},
    {"Resultado", 66},
    {"Impressora", 100},
    {"Bytes", 64, Align::Right, kWidestSize},
    {"Motivo", 192},
};
// clang-format on
// In the order of ReprintableLabel's texts.
inline constexpr ColumnDesign kReprintColumns[] = {
    {"Etiqueta", 269},
    {"Gravada em", 118, Align::Left, kWidestTime},
};

// The group box of "Controle" and Label1 in it, which tells where labels go: the sentence depends
// on the printer chosen. One longer than the box takes a second line, above the button below it;
// one longer still loses the middle of the printer's name (program/text_fit.h).
inline constexpr DesignBounds kGroupBox34{5, 41, 563, 144};
inline constexpr DesignBounds kLabel1{11, 73};
inline constexpr int kLabel1Widest = kGroupBox34.width - 2 * kLabel1.left;
inline constexpr int kLabel1Lines = 2;
// The printer's model, which every sentence of Label1 names: read as one name, never broken
// between its lines.
inline constexpr char kLabel1Model[] = "Argox OS 214 Plus";

}  // namespace window_design

// The window's pages and controls by design name, each a `Control` of the shell (a window handle,
// a widget). The design below says what each is; a shell adds what is its own (the tab strip).
template <typename Control>
struct WindowControls {
  // The page "Controle".
  Control TabSheet1{};
  Control lblVersao{};
  Control Bevel1{};
  Control GroupBox34{};
  Control Label152{};                  // in GroupBox34
  Control mskPastaLeituraArquivo{};    // in GroupBox34
  Control spPastaMonitorArgox{};       // in GroupBox34
  Control Label1{};                    // in GroupBox34
  Control btnAbrirPastaSelecionada{};  // in GroupBox34
  Control Label12{};
  Control lblSituacao{};
  Control Bevel3{};
  Control btnMinimizar{};
  // The page "Impressora".
  Control tsImpressora{};
  Control lblImpressoras{};
  Control lstImpressoras{};
  Control lblPorta{};
  Control edtPorta{};
  Control btnGravarPorta{};
  Control lblMensagemPorta{};
  // The page "Histórico".
  Control TabSheetHistorico{};
  Control lvHistorico{};           // what happened, newest first
  Control lblRegistroEscolhido{};  // the entry chosen in lvHistorico, whole
  Control btnVerEtiqueta{};        // that entry's label in the window "Etiqueta"
  Control lblEtiquetasGuardadas{};
  Control lvReimpressao{};  // the labels that can be printed again
  Control btnImprimirDeNovo{};
};

namespace window_design {

// A page of the page control, in the tab strip's order.
template <typename Control>
struct PageDesign {
  Control WindowControls<Control>::*member;
  const char* name;
  const char* text;  // the tab's
  // What the program is told when the user brings the page to the front; null: nothing.
  void (MainWindowEvents::*shown)() = nullptr;
};
// Indexes of the pages, for the controls' `page`.
enum PageIndex : int { kControle, kImpressora, kHistorico };

// One control of the window, in creation order; fields left out take the defaults.
template <typename Control>
struct ControlDesign {
  Control WindowControls<Control>::*member = nullptr;
  const char* name = "";  // the design name
  int page = kControle;   // a PageIndex
  Kind kind = Kind::Label;
  const char* text = "";
  DesignBounds place;    // relative to the page, or to the group box before it when `inGroup`
  bool inGroup = false;  // framed by the group box before it
  FontRole font = FontRole::None;
  Picture picture = Picture::None;             // a button's; with no text it stands in the middle
  const char* tip = nullptr;                   // shown when the mouse rests on it
  std::span<const ColumnDesign> columns = {};  // a report's
  bool rowTips = false;                        // a report whose rows show their whole text as a tip
  // A label's lines: past one, the program fits its text into them (the shell breaks none
  // itself), with a tip of its whole text when part of it is left out.
  int lines = 1;
  // A report whose chosen row is read whole in this control, which follows the choice made with
  // the mouse or the keyboard.
  Control WindowControls<Control>::*wholeRowIn = nullptr;
  bool firstInKeyboard = false;  // first of its page in the keyboard order (else creation order)
  // What the program is told: a button's click, a list's pick (the entry's index), Enter in a
  // field. Null: nothing.
  void (MainWindowEvents::*click)() = nullptr;
  void (MainWindowEvents::*pick)(int) = nullptr;
  void (MainWindowEvents::*enter)() = nullptr;
  // A report's: its chosen row changed, with the mouse or the keyboard (the row's index, -1 for
  // none); a row double-clicked or Enter pressed on it (the row's index). Null: nothing.
  void (MainWindowEvents::*chosen)(int) = nullptr;
  void (MainWindowEvents::*open)(int) = nullptr;
};

template <typename Control>
struct WindowDesign {
  using W = WindowControls<Control>;

  static constexpr PageDesign<Control> kPages[] = {
      {&W::TabSheet1, "TabSheet1", "Controle"},
      {&W::tsImpressora, "tsImpressora", "Impressora", &MainWindowEvents::tsImpressoraShow},
      {&W::TabSheetHistorico, "TabSheetHistorico", "Histórico"},
  };

  // One control per entry reads better than one field per line.
  // clang-format off
  static constexpr ControlDesign<Control> kControls[] = {
      {.member = &W::lblVersao, .name = "lblVersao", .kind = Kind::CentredLabel, .text = "VERSÃO:",
       .place = {144, 7, 225, 13}, .font = FontRole::Window},
      {.member = &W::Bevel1, .name = "Bevel1", .kind = Kind::Bevel, .place = {0, 29, 633, 6}},
      {.member = &W::GroupBox34, .name = "GroupBox34", .kind = Kind::GroupBox,
       .text = "Monitoramento para Impressão de Etiquetas na Impressora Argox", .place = kGroupBox34,
       .font = FontRole::ClassicBold},
      {.member = &W::Label152, .name = "Label152", .text = "Pasta sendo monitorada",
       .place = {11, 17}, .inGroup = true, .font = FontRole::Classic},
      {.member = &W::mskPastaLeituraArquivo, .name = "mskPastaLeituraArquivo",
       .kind = Kind::ReadOnlyField, .place = {11, 36, 511, 21}, .inGroup = true,
       .font = FontRole::Classic},
      {.member = &W::spPastaMonitorArgox, .name = "spPastaMonitorArgox",
       .kind = Kind::FocuslessButton, .place = {528, 36, 25, 21}, .inGroup = true,
       .font = FontRole::Classic, .picture = Picture::Folder, .tip = "Selecionar a pasta monitorada",
       .click = &MainWindowEvents::spPastaMonitorArgoxClick},
      {.member = &W::Label1, .name = "Label1",
       .text = "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.",
       .place = kLabel1, .inGroup = true, .font = FontRole::Classic,
       .lines = kLabel1Lines},
      {.member = &W::btnAbrirPastaSelecionada, .name = "btnAbrirPastaSelecionada",
       .kind = Kind::Button, .text = "Abrir Pasta Monitorada", .place = {11, 111, 158, 25},
       .inGroup = true, .font = FontRole::Classic, .picture = Picture::Folder,
       .click = &MainWindowEvents::btnAbrirPastaSelecionadaClick},
      {.member = &W::Label12, .name = "Label12", .text = "Situação:", .place = {5, 202},
       .font = FontRole::StatusBold},
      {.member = &W::lblSituacao, .name = "lblSituacao", .text = "DORMINDO", .place = {93, 202},
       .font = FontRole::Status},
      {.member = &W::Bevel3, .name = "Bevel3", .kind = Kind::Bevel, .place = {0, 235, 600, 4}},
      {.member = &W::btnMinimizar, .name = "btnMinimizar", .kind = Kind::Button,
       .text = "Minimizar", .place = {416, 242, 147, 25}, .font = FontRole::Window,
       .picture = Picture::Minimizar, .firstInKeyboard = true,
       .click = &MainWindowEvents::btnMinimizarClick},

      // The page "Impressora": the printers present, the "Porta" field and its button, the
      // message line (wrapped: a reason may take more than one line). Drawn in the font of
      // "Controle"'s texts.
      {.member = &W::lblImpressoras, .name = "lblImpressoras", .page = kImpressora,
       .text = "Portas e impressoras deste computador (clique em uma para escolhê-la):",
       .place = page_grid::kPrinterPage.lblImpressoras, .font = FontRole::Classic},
      {.member = &W::lstImpressoras, .name = "lstImpressoras", .page = kImpressora,
       .kind = Kind::List, .place = page_grid::kPrinterPage.lstImpressoras,
       .font = FontRole::Classic, .pick = &MainWindowEvents::lstImpressorasClick},
      {.member = &W::lblPorta, .name = "lblPorta", .page = kImpressora,
       .text = "Porta, impressora ou endereço de rede (como 192.168.0.50:9100):",
       .place = page_grid::kPrinterPage.lblPorta, .font = FontRole::Classic},
      // Enter in the field stores the choice, as "Gravar" does.
      {.member = &W::edtPorta, .name = "edtPorta", .page = kImpressora, .kind = Kind::Field,
       .place = page_grid::kPrinterPage.edtPorta, .font = FontRole::Classic,
       .enter = &MainWindowEvents::btnGravarPortaClick},
      {.member = &W::btnGravarPorta, .name = "btnGravarPorta", .page = kImpressora,
       .kind = Kind::Button, .text = "Gravar", .place = page_grid::kPrinterPage.btnGravarPorta,
       .font = FontRole::Classic, .click = &MainWindowEvents::btnGravarPortaClick},
      {.member = &W::lblMensagemPorta, .name = "lblMensagemPorta", .page = kImpressora,
       .kind = Kind::Message, .place = page_grid::kPrinterPage.lblMensagemPorta,
       .font = FontRole::Classic},

      // The page "Histórico": what became of the labels, newest first, and under it the chosen
      // entry whole (the columns cut long names and reasons); the labels kept that can be
      // printed again, and the button that puts the chosen one back into the folder. On the same
      // grid and in the same font as "Impressora".
      {.member = &W::lvHistorico, .name = "lvHistorico", .page = kHistorico, .kind = Kind::Report,
       .place = page_grid::kHistoryPage.lvHistorico, .font = FontRole::Classic,
       .columns = kHistoryColumns, .rowTips = true, .wholeRowIn = &W::lblRegistroEscolhido,
       .chosen = &MainWindowEvents::lvHistoricoChosen, .open = &MainWindowEvents::lvHistoricoOpen},
      {.member = &W::lblRegistroEscolhido, .name = "lblRegistroEscolhido", .page = kHistorico,
       .kind = Kind::Message, .place = page_grid::kHistoryPage.lblRegistroEscolhido,
       .font = FontRole::Classic},
      {.member = &W::btnVerEtiqueta, .name = "btnVerEtiqueta", .page = kHistorico,
       .kind = Kind::Button, .text = "Ver etiqueta",
       .place = page_grid::kHistoryPage.btnVerEtiqueta, .font = FontRole::Classic,
       .click = &MainWindowEvents::btnVerEtiquetaClick},
      {.member = &W::lblEtiquetasGuardadas, .name = "lblEtiquetasGuardadas", .page = kHistorico,
       .text = "Etiquetas guardadas que podem ser impressas de novo:",
       .place = page_grid::kHistoryPage.lblEtiquetasGuardadas, .font = FontRole::Classic},
      {.member = &W::lvReimpressao, .name = "lvReimpressao", .page = kHistorico,
       .kind = Kind::Report, .place = page_grid::kHistoryPage.lvReimpressao,
       .font = FontRole::Classic, .columns = kReprintColumns},
      {.member = &W::btnImprimirDeNovo, .name = "btnImprimirDeNovo", .page = kHistorico,
       .kind = Kind::Button, .text = "Imprimir de novo",
       .place = page_grid::kHistoryPage.btnImprimirDeNovo, .font = FontRole::Classic,
       .click = &MainWindowEvents::btnImprimirDeNovoClick},
  };
  // clang-format on
};

}  // namespace window_design
}  // namespace kalvero
