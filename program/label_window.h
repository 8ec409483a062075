// The window "Etiqueta", below any shell: one archived label as the printer would draw it, what it
// says, its record line, the search over every kept label, printing it again and saving its
// picture. The program layer decides everything (which entry, the picture's scale, the texts, the
// search); a shell draws what LabelWindowView is given and forwards its controls' events to
// LabelWindowEvents. Both shells build the same window from the names, texts, sizes and keyboard
// order below, in the style of the main window (its classic dialog font).
//
// Threads: every call of either interface is on the window's thread. The program renders and
// searches elsewhere and shows the results when they arrive; a shell never waits for the archive.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/label_log.h"
#include "program/window_design.h"
#include "render/preview.h"

namespace kalvero {

namespace label_window {

// The window's first size and the least it may be made, in 96-DPI logical pixels of its client
// area; it is resizable, the picture area takes what the lists and buttons leave.
inline constexpr int kClientWidth = 900;
inline constexpr int kClientHeight = 600;
inline constexpr int kMinClientWidth = 640;
inline constexpr int kMinClientHeight = 420;
// The list of entries found, at the window's left; its columns (96-DPI pixels, as the main
// window's reports) in the order of FoundRow's texts.
inline constexpr int kFoundListWidth = 330;
inline constexpr window_design::ColumnDesign kFoundColumns[] = {
    {"Data e hora", 118},
    {"Resultado", 66},
    {"Etiqueta", 120},
};

// The controls' names (object names in Qt, the same names in the Win32 shell's tests), their
// captions and the texts beside them.
inline constexpr char kWindowName[] = "frmEtiqueta";
inline constexpr char kLblProcurar[] = "lblProcurar";
inline constexpr char kTextoProcurar[] = "&Procurar:";
inline constexpr char kEdtProcurar[] = "edtProcurar";
// Shown in the empty search field.
inline constexpr char kDicaProcurar[] = "texto ou código de barras da etiqueta";
inline constexpr char kLblResultado[] = "lblResultado";
inline constexpr char kTextoResultado[] = "&Resultado:";
inline constexpr char kCbResultado[] = "cbResultado";
inline constexpr char kLblDia[] = "lblDia";
inline constexpr char kTextoDia[] = "&Dia:";
inline constexpr char kEdtDia[] = "edtDia";
inline constexpr char kDicaDia[] = "dd/mm/aaaa";
inline constexpr char kLvEncontradas[] = "lvEncontradas";
inline constexpr char kLblEncontradas[] = "lblEncontradas";  // how many were found
inline constexpr char kPbEtiqueta[] = "pbEtiqueta";          // the picture (or the job's text)
inline constexpr char kBtnAjustar[] = "btnAjustar";
inline constexpr char kTextoAjustar[] = "&Ajustar";
inline constexpr char kBtnTamanhoReal[] = "btnTamanhoReal";
inline constexpr char kTextoTamanhoReal[] = "100 %";
inline constexpr char kBtnMenos[] = "btnMenos";
inline constexpr char kTextoMenos[] = "−";
inline constexpr char kBtnMais[] = "btnMais";
inline constexpr char kTextoMais[] = "+";
inline constexpr char kLblZoom[] = "lblZoom";
inline constexpr char kLblRegistro[] = "lblRegistro";  // the record's line, may wrap
inline constexpr char kLblDetalhes[] = "lblDetalhes";  // language, size, copies
inline constexpr char kLblConteudo[] = "lblConteudo";
inline constexpr char kTextoConteudo[] = "Textos e códigos de barras:";
inline constexpr char kLvConteudo[] = "lvConteudo";
inline constexpr char kLblIgnorados[] = "lblIgnorados";
inline constexpr char kTextoIgnorados[] = "Não desenhado:";
inline constexpr char kLvIgnorados[] = "lvIgnorados";
inline constexpr char kBtnImprimirDeNovo[] = "btnImprimirDeNovo";
inline constexpr char kTextoImprimirDeNovo[] = "Imprimir de &novo";
inline constexpr char kBtnSalvarImagem[] = "btnSalvarImagem";
inline constexpr char kTextoSalvarImagem[] = "&Salvar imagem…";
// The only kind of file its chooser offers: its name and its files' pattern, shown together as
// "Imagens PNG (*.png)".
inline constexpr char kTipoImagem[] = "Imagens PNG";
inline constexpr char kPadraoImagem[] = "*.png";
// Tips of the zoom buttons, which show only a sign.
inline constexpr char kDicaAjustar[] = "A etiqueta inteira na janela (tecla 0)";
inline constexpr char kDicaTamanhoReal[] = "Um ponto da impressora por ponto da tela (tecla 1)";
inline constexpr char kDicaMenos[] = "Diminuir (tecla − ou a roda do mouse)";
inline constexpr char kDicaMais[] = "Aumentar (tecla + ou a roda do mouse)";

// What Tab goes through, in this order, and round again. The labels are left out; Alt and the
// underlined letter of a label reaches the control after it.
inline constexpr const char* kKeyboardOrder[] = {
    kEdtProcurar, kCbResultado,       kEdtDia,          kLvEncontradas, kPbEtiqueta,
    kBtnAjustar,  kBtnTamanhoReal,    kBtnMenos,        kBtnMais,       kLvConteudo,
    kLvIgnorados, kBtnImprimirDeNovo, kBtnSalvarImagem,
};

// The choices of cbResultado, in this order; the first is every outcome.
struct OutcomeChoice {
  const char* text;
  std::optional<LogOutcome> outcome;
};
inline constexpr OutcomeChoice kOutcomeChoices[] = {
    {"Todos", std::nullopt},           {"Impressas", LogOutcome::Printed},
    {"Com erro", LogOutcome::Failed},  {"Recusadas", LogOutcome::Refused},
    {"Adiadas", LogOutcome::Deferred}, {"Sumiram", LogOutcome::Vanished},
};

}  // namespace label_window

// What changes the picture's scale. The keys are the shell's to read; ZoomOfKey says which
// character asks for which.
enum class ZoomCommand {
  In,      // one step larger ("+", the wheel away from the user)
  Out,     // one step smaller ("−")
  Fit,     // the whole label in the picture area ("0"; how the window opens)
  Actual,  // 100 %: one printer dot per logical pixel ("1")
};
// The command of a typed character (UTF-32: "+", "=", "-", "−", "0", "1"); nothing for another.
std::optional<ZoomCommand> ZoomOfKey(char32_t character);

// One row of lvEncontradas: an entry of the archive, newest first.
struct FoundRow {
  std::string time;       // "15/12/2026 10:31:02"
  std::string outcome;    // the record's word: "impressa", "erro"…
  std::string firstText;  // the label's first text ("" when it has none or was not kept)
  bool operator==(const FoundRow&) const = default;
};
// A row's texts in the order of label_window::kFoundColumns.
std::vector<std::string> FoundColumns(const FoundRow& row);

// Everything the window shows of the chosen entry, apart from the scale.
struct LabelWindowEntry {
  std::string title;                  // the window's title: "Etiqueta de 15/12/2026 10:31:02"
  std::string recordLine;             // lblRegistro: time, outcome, printer, size, then the reason
  std::string details;                // lblDetalhes: "ZPL, 812 × 406 pontos, 2 cópias"
  std::vector<std::string> contents;  // lvConteudo, in reading order
  std::vector<std::string> skipped;   // lvIgnorados: what was not drawn, the renderer's problems
  // The picture, one byte per dot (render/preview.h); null when there is none: then pbEtiqueta
  // shows `plainText` (a job that is no label language: its text, read-only) or else `message`
  // ("Carregando a etiqueta…", why there is nothing to show).
  std::shared_ptr<const render::LabelPicture> picture;
  std::string plainText;
  std::string message;
  bool canReprint = false;  // btnImprimirDeNovo enabled
  bool canSave = false;     // btnSalvarImagem enabled
};

// The window as the program sees it.
class LabelWindowView {
 public:
  virtual ~LabelWindowView() = default;
  // Shows the window (restored when minimised) and brings it to the front; the first time at
  // label_window::kClientWidth × kClientHeight, afterwards where and as large as the user left
  // it. The shell then reports the picture area's size (LabelWindowEvents::PictureAreaResized).
  virtual void ShowLabelWindow() = 0;
  // The search's choices as the program put them (the window opens with the text empty, "Todos"
  // and no day); the shell shows them without reporting a change.
  virtual void ShowSearch(const std::string& text, std::size_t outcomeChoice,
                          const std::string& day) = 0;
  // lvEncontradas, replaced: `chosen` selected and scrolled into view, without reporting a
  // choice (nothing: no row selected).
  virtual void ShowFound(const std::vector<FoundRow>& rows, std::optional<std::size_t> chosen) = 0;
  // lblEncontradas: how many were found, or why the search cannot run (`problem`, in dark red as
  // the main window's refusals).
  virtual void ShowSearchMessage(const std::string& text, bool problem) = 0;
  // The chosen entry, replacing what the window showed; the picture at the scale last given.
  virtual void ShowEntry(const LabelWindowEntry& entry) = 0;
  // The picture's scale (logical pixels per printer dot; the picture scrolls when larger than its
  // area) and lblZoom's text ("Ajustada: 37 %", "100 %").
  virtual void ShowZoom(double scale, const std::string& text) = 0;
  // The file chooser of "Salvar imagem…", titled `title`, starting at `suggested` (a PNG file's
  // name in the user's pictures or documents folder, the shell's choice); nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseImageFile(const std::string& title,
                                                               const std::string& suggested) = 0;
  // Hides the window (the program ends, or the archive went away).
  virtual void HideLabelWindow() = 0;
};

// The search as the user left it in the window.
struct LabelSearch {
  std::string text;               // edtProcurar
  std::size_t outcomeChoice = 0;  // cbResultado: an index into label_window::kOutcomeChoices
  std::string day;                // edtDia: "dd/mm/aaaa", or empty for every day
  bool operator==(const LabelSearch&) const = default;
};

// What the window reports.
class LabelWindowEvents {
 public:
  virtual ~LabelWindowEvents() = default;
  // The picture area's size in 96-DPI logical pixels: once the window is shown, then at every
  // change. A fitted picture is fitted again.
  virtual void PictureAreaResized(int width, int height) = 0;
  // A zoom button or key (ZoomOfKey), in the picture or the lists (never in a field, which takes
  // the character).
  virtual void Zoom(ZoomCommand command) = 0;
  // The wheel over the picture: whole notches, positive away from the user (larger).
  virtual void ZoomWheel(int notches) = 0;
  // A row of lvEncontradas chosen, with the mouse or the arrow keys: its index in the rows last
  // shown.
  virtual void FoundChosen(std::size_t index) = 0;
  // The search field, the outcome or the day changed (every keystroke: the program searches the
  // latest and drops what is overtaken).
  virtual void SearchChanged(const LabelSearch& search) = 0;
  // "Imprimir de novo": the chosen entry's label back into the monitored folder, after the
  // question.
  virtual void btnImprimirDeNovoEtiquetaClick() = 0;
  // "Salvar imagem…": the picture as a PNG file, where the file chooser says.
  virtual void btnSalvarImagemClick() = 0;
  // The window was closed by the user (it is only hidden: shown again on the next entry).
  virtual void LabelWindowClosed() = 0;
};

}  // namespace kalvero
