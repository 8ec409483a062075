#include "program/printer_page.h"

#include <utility>

namespace kalvero {

namespace {

// The message line is a sentence: a reason gets its full stop unless it has one.
std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace

void PrinterPage::ShowChoices(std::vector<PrinterChoice> choices) {
  choices_ = std::move(choices);
  std::vector<std::string> descriptions;
  descriptions.reserve(choices_.size());
  for (const PrinterChoice& choice : choices_) descriptions.push_back(choice.description);
  if (descriptions.empty()) {
    descriptions.emplace_back(kNenhumaImpressoraEncontrada);
    for (const std::string& line : NoPrinterFoundAdvice()) descriptions.push_back(line);
  }
  view_.ShowPrinterChoices(descriptions);
}

void PrinterPage::Show(const std::string& storedPorta) {
  view_.ShowPorta(storedPorta);
  const PortaMeaning meaning = printers_.Meaning(storedPorta);
  if (meaning.error.empty()) {
    view_.ShowPortaMessage(meaning.sentence, false);
  } else {
    view_.ShowPortaMessage(Sentence(kImpressaoImpossivel + meaning.error), true);
  }
}

void PrinterPage::Pick(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= choices_.size()) return;
  view_.ShowPorta(choices_[static_cast<std::size_t>(index)].target);
  // What the line said was about the field's former text.
  view_.ShowPortaMessage({}, false);
}

std::optional<std::string> PrinterPage::CheckedChoice() {
  std::string porta = view_.PortaTyped();
  const PortaMeaning meaning = printers_.Meaning(porta);
  if (!meaning.error.empty()) {
    view_.ShowPortaMessage(Sentence(kPortaRecusada + meaning.error), true);
    return std::nullopt;
  }
  return porta;
}

void PrinterPage::ChoiceStored(const std::string& porta) {
  view_.ShowPortaMessage(kPortaGravada + printers_.Meaning(porta).sentence, false);
}

void PrinterPage::ChoiceNotFound() {
  view_.ShowPortaMessage(kPortaNaoEncontrada, true);
}

}  // namespace kalvero
