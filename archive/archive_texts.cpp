/*
 * Turns an error code into the Portuguese text shown to the operator: refusals by PlainFile are
 * looked up first, then common system errors, and anything else is given by its number, after
 * which Failure joins action, path and cause.
 */
#include "archive/archive_texts.h"

#include "support/path_text.h"
#include "support/plain_file.h"

namespace kalvero::archive_texts {

namespace {

constexpr std::string_view kCauseSeparator = ": ";

struct CauseText {
  std::errc condition;
  std::string_view text;
};
// The rows are portable conditions, so comparing an error_code with them goes through its
// category, and one row can match the codes of different systems.
constexpr CauseText kCauses[] = {
    {std::errc::permission_denied, "sem permissão"},
    {std::errc::operation_not_permitted, "sem permissão"},
    {std::errc::read_only_file_system, "o disco é somente leitura"},
    {std::errc::no_space_on_device, "não há espaço no disco"},
    // A quota or a size limit on this user's files.
    {std::errc::file_too_large, "o limite de tamanho de arquivo foi atingido"},
    {std::errc::not_a_directory, "há um arquivo no lugar de uma pasta"},
    {std::errc::is_a_directory, "há uma pasta no lugar de um arquivo"},
    {std::errc::too_many_symbolic_link_levels, "há um atalho (link) no lugar de uma pasta"},
};
constexpr CauseText kOtherCause{std::errc{}, "erro do sistema "};

struct RefusalText {
  PlainFileError refusal;
  std::string_view text;
};
constexpr RefusalText kRefusals[] = {
    {PlainFileError::Link, "há um atalho (link) no lugar e ele não foi seguido"},
    {PlainFileError::NotRegular, "há algo que não é um arquivo comum no lugar"},
};

}  // namespace

std::string CauseOf(const std::error_code& cause) {
  for (const RefusalText& refusal : kRefusals) {
    if (cause == refusal.refusal) return std::string(refusal.text);
  }
  for (const CauseText& known : kCauses) {
    if (cause == known.condition) return std::string(known.text);
  }
  // The number is the raw value of the code: a value of 5 that matches no row gives "erro do
  // sistema 5".
  return std::string(kOtherCause.text) + std::to_string(cause.value());
}

std::string Failure(std::string_view what, const std::filesystem::path& where,
                    std::string_view cause) {
  // No space is added before the path, so `what` has to end with its own, as the constants ending
  // in " em " do.
  std::string text(what);
  text += TextFromPath(where);
  text += kCauseSeparator;
  text += cause;
  return text;
}

std::string Failure(std::string_view what, const std::filesystem::path& where,
                    const std::error_code& cause) {
  return Failure(what, where, CauseOf(cause));
}

}  // namespace kalvero::archive_texts
