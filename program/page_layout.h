// Where the controls of the pages "Impressora" and "Histórico" sit, for both shells. The two
// pages were drawn apart; they now follow one grid, the one the page "Controle" was drawn on (its
// margin, the space between a label and its field, its buttons' size), so switching pages never
// makes the window look like another program's. Sizes are pixels at the design's dots per inch;
// the shells scale them as they scale "Controle".
#pragma once

namespace kalvero {

// A control's place at the design's dots per inch, relative to its parent.
struct DesignBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

namespace page_grid {

// A page's client area: the window's client area (579 x 298) less the tab strip and the tab
// control's frame.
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

}  // namespace page_grid

// The page "Impressora": the list of printers fills what the field, its button and the message
// line below leave.
struct PrinterPageLayout {
  DesignBounds lblImpressoras;  // sized to its text: only left and top count
  DesignBounds lstImpressoras;
  DesignBounds lblPorta;  // sized to its text
  DesignBounds edtPorta;
  DesignBounds btnGravarPorta;
  DesignBounds lblMensagemPorta;
};

// The page "Histórico": the record fills what the list of kept labels leaves.
struct HistoryPageLayout {
  DesignBounds lvHistorico;
  DesignBounds lblEtiquetasGuardadas;  // sized to its text
  DesignBounds lvReimpressao;
  DesignBounds btnImprimirDeNovo;
};

namespace page_grid {

// A refusal's reason may wrap: room for three lines.
inline constexpr int kMessageHeight = 3 * kLineHeight;
// The kept labels' list: its header and three rows.
inline constexpr int kReprintListHeight = 80;

constexpr PrinterPageLayout MakePrinterPageLayout() {
  PrinterPageLayout layout;
  layout.lblMensagemPorta = {kMargin, kContentBottom - kMessageHeight, kContentWidth,
                             kMessageHeight};
  layout.btnGravarPorta = {kButtonLeft, layout.lblMensagemPorta.top - kRelatedGap - kButtonHeight,
                           kButtonWidth, kButtonHeight};
  // Centred on the button beside it.
  layout.edtPorta = {kMargin, layout.btnGravarPorta.top + (kButtonHeight - kFieldHeight) / 2,
                     kBesideButtonWidth, kFieldHeight};
  layout.lblPorta = {kMargin, layout.btnGravarPorta.top - kLabelToControl};
  layout.lblImpressoras = {kMargin, kMargin};
  const int listTop = kMargin + kLabelToControl;
  layout.lstImpressoras = {kMargin, listTop, kContentWidth,
                           layout.lblPorta.top - kBlockGap - listTop};
  return layout;
}

constexpr HistoryPageLayout MakeHistoryPageLayout() {
  HistoryPageLayout layout;
  const int keptTop = kContentBottom - kReprintListHeight;
  layout.lvReimpressao = {kMargin, keptTop, kBesideButtonWidth, kReprintListHeight};
  layout.btnImprimirDeNovo = {kButtonLeft, keptTop, kButtonWidth, kButtonHeight};
  layout.lblEtiquetasGuardadas = {kMargin, keptTop - kLabelToControl};
  layout.lvHistorico = {kMargin, kMargin, kContentWidth,
                        layout.lblEtiquetasGuardadas.top - kBlockGap - kMargin};
  return layout;
}

}  // namespace page_grid

inline constexpr PrinterPageLayout kPrinterPageLayout = page_grid::MakePrinterPageLayout();
inline constexpr HistoryPageLayout kHistoryPageLayout = page_grid::MakeHistoryPageLayout();

}  // namespace kalvero
