// What the window's "Histórico" page shows, below any shell: the record's entries as the operator
// reads them, and the texts of printing a label again (which labels can be, and putting one back,
// are the monitor's rules: monitor/reprint.h). The shells only draw these rows and forward the
// button.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/label_archive.h"
#include "history/label_log.h"
#include "monitor/reprint.h"

namespace kalvero {

// One line of the history list, in the columns' order.
struct HistoryRow {
  std::string time;     // "15/12/2026 10:31:02"
  std::string outcome;  // the record's word: "impressa", "erro", "adiada"...
  std::string printer;  // where the label went, as "Porta" named it; empty for a problem
  std::string size;     // bytes; empty for a problem
  std::string reason;
  bool operator==(const HistoryRow&) const = default;
};
HistoryRow HistoryRowOf(const LogEntry& entry);

// A row's texts in the order of the list's columns (window_design::kHistoryColumns,
// kReprintColumns).
std::vector<std::string> HistoryColumns(const HistoryRow& row);
std::vector<std::string> ReprintColumns(const ReprintableLabel& label);

// The row a list refilled with `after` shows chosen, so that what the operator is reading does
// not move away when a pass refills the list: the row chosen before (`chosen`, an index into
// `before`, the rows the list showed), found again in `after`. None when nothing was chosen or the
// row is gone. A history entry is found again by all its texts (two passes may record the same
// time), a label by its name.
std::optional<std::size_t> KeptHistoryChoice(const std::vector<HistoryRow>& before,
                                             std::optional<std::size_t> chosen,
                                             const std::vector<HistoryRow>& after);
std::optional<std::size_t> KeptReprintChoice(const std::vector<ReprintableLabel>& before,
                                             std::optional<std::size_t> chosen,
                                             const std::vector<ReprintableLabel>& after);

// The row's whole text for a tip, where the columns cut the printer and the reason with "…": the
// time and the outcome, then the printer and the size when the entry has them, then the reason
// when there is one, a line each:
//   15/12/2026 10:31:02 — erro
//   Impressora "Argox OS-214 plus", 1834 bytes
//   Motivo: a impressora "Argox OS-214 plus" não concluiu o trabalho (erro 1167)
std::string HistoryTip(const HistoryRow& row);

// What the text under the history list shows, whatever the mouse can or cannot do: the chosen
// entry whole, the time, the outcome, the printer and the size on one line and the reason, which
// may wrap, on the next:
//   15/12/2026 10:31:02 — erro — Impressora "Argox OS-214 plus", 1834 bytes
//   Motivo: a impressora "Argox OS-214 plus" não concluiu o trabalho (erro 1167)
// With no entry chosen (or one `rows` does not have), how to read one; with no entries, nothing.
std::string HistoryEntryText(const std::vector<HistoryRow>& rows,
                             std::optional<std::size_t> chosen);
inline constexpr char kHistoryNoneChosen[] =
    "Escolha um registro na lista (com o mouse ou com as setas do teclado) para lê-lo inteiro "
    "aqui.";

// The question asked before a label is put back, and the texts of the refusals.
std::string ReprintQuestion(const ReprintableLabel& label);
// The same for a label of the archive, named by its first text and its record's time.
std::string ReprintQuestion(const ArchivedEntry& entry);
inline constexpr char kReprintLabelWaiting[] =
    "Já existe uma etiqueta esperando na pasta monitorada. Imprima de novo depois que ela for "
    "impressa.";
inline constexpr char kReprintNoFolder[] = "A pasta monitorada não existe.";
inline constexpr char kReprintGone[] = "A etiqueta escolhida não está mais na pasta.";
inline constexpr char kReprintNotMoved[] =
    "Não foi possível colocar a etiqueta de volta na pasta monitorada.";
inline constexpr char kVerEtiquetaNoneChosen[] =
    "Escolha na lista o registro cuja etiqueta deve ser mostrada.";
inline constexpr char kReprintNoneChosen[] =
    "Escolha na lista a etiqueta que deve ser impressa de novo.";

}  // namespace kalvero
