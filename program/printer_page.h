// The page "Impressora": the printers and ports of this computer, the "Porta" field and its
// message line. It decides what the page shows; the window only draws it and reports the user's
// actions. Storing a choice is the program's: the page checks it and says what became of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program/program_ports.h"

namespace kalvero {

// The message line's texts.
inline constexpr char kPortaRecusada[] = "Escolha não gravada: ";
inline constexpr char kPortaGravada[] = "Escolha gravada. ";
// Where labels would go when "Porta" names no printer: to "Erro", and this says why (Label1 on
// "Controle" and the message line alike).
inline constexpr char kImpressaoImpossivel[] = "A impressão não será feita: ";

// The list's first line when this computer has no port or printer to offer (a Linux machine with
// no printer device and no print queue), followed by where to look (NoPrinterFoundAdvice).
// Picking them does nothing.
inline constexpr char kNenhumaImpressoraEncontrada[] = "(nenhuma porta ou impressora encontrada)";
// A choice stored for a printer that is not there now: it is kept (the printer may be switched
// off, or installed later), and the line says so.
inline constexpr char kPortaNaoEncontrada[] =
    "Escolha gravada, mas esta impressora não foi encontrada neste computador agora: confira o "
    "nome";

class PrinterPage {
 public:
  PrinterPage(MainWindowView& view, Printers& printers) : view_(view), printers_(printers) {}

  // The page came to the front: the stored choice in the field, and what it means. The printers
  // present now (a printer may have been plugged in since the last time) are looked up by the
  // caller, away from the window's thread, and given to ShowChoices.
  void Show(const std::string& storedPorta);
  // The printers present, as Printers::Available found them: the list shows them, and a pick
  // refers to them from now on.
  void ShowChoices(std::vector<PrinterChoice> choices);
  // An entry of the list was picked: its target goes into the field, for the user to store (or
  // change first). An index the list does not have does nothing.
  void Pick(int index);
  // The field's text when it names a printer here, exactly as typed; nothing when it does not,
  // after the message line said why.
  std::optional<std::string> CheckedChoice();
  // The choice was stored: the message line says where labels go now.
  void ChoiceStored(const std::string& porta);
  // The choice stored last names no printer found on this computer (Printers::Present).
  void ChoiceNotFound();

 private:
  MainWindowView& view_;
  Printers& printers_;
  // As last shown, so a picked index finds its entry.
  std::vector<PrinterChoice> choices_;
};

}  // namespace kalvero
