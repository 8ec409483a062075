// What the archive tells the operator when it cannot do its work, in their language.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kalvero::archive_texts {

inline constexpr std::string_view kNotKept = "não foi possível guardar a etiqueta no arquivo em ";
inline constexpr std::string_view kNoHash = "não foi possível calcular o nome da etiqueta";
inline constexpr std::string_view kJournalNotWritten =
    "não foi possível gravar o diário do arquivo de etiquetas em ";
inline constexpr std::string_view kIndexNotWritten =
    "não foi possível gravar o índice do arquivo de etiquetas em ";
inline constexpr std::string_view kNotOpened = "não foi possível abrir o arquivo de etiquetas em ";

// A system error in words an operator can act on ("sem permissão"); any other by its number.
std::string CauseOf(const std::error_code& cause);

// "<what><where>: <cause>", the cause of a system error in words an operator can act on.
std::string Failure(std::string_view what, const std::filesystem::path& where,
                    const std::error_code& cause);
// The same with the cause already in words (SQLite's).
std::string Failure(std::string_view what, const std::filesystem::path& where,
                    std::string_view cause);

}  // namespace kalvero::archive_texts
