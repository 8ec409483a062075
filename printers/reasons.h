// What the dispatchers tell the user in the same words, whatever the printer.
#pragma once

#include <string>

namespace kalvero {

inline constexpr char kReasonGone[] = "a etiqueta sumiu antes da impressão";
inline constexpr char kReasonUnreadable[] = "não foi possível ler a etiqueta";
// A label met while the job of an earlier one, given up, still runs: it waits for a later pass.
inline constexpr char kReasonBusy[] = "a impressora ainda está com o trabalho anterior";
inline constexpr char kReasonJobNotStarted[] = "não foi possível iniciar o trabalho de impressão";
inline constexpr char kReasonDispatchFault[] = "falha interna ao enviar a etiqueta: ";
inline constexpr char kReasonUnknownDispatchFault[] =
    "falha interna desconhecida ao enviar a etiqueta";
// Ends the reason of a label given up while its job may still be in the spooler's queue.
inline constexpr char kReasonJobNotCancelled[] =
    "; o trabalho não pôde ser cancelado e a etiqueta ainda pode sair na impressora";

// The number of a failed system call, as it ends a reason: " (código 13)" for the C library's
// errno, " (erro 5)" for the codes of Windows and of Winsock.
inline std::string CodeText(int error) {
  return " (código " + std::to_string(error) + ")";
}
inline std::string ErrorText(long long code) {
  return " (erro " + std::to_string(code) + ")";
}

}  // namespace kalvero
