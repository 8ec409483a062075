#include "settings/settings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <system_error>

#include "settings/settings_platform.h"
#include "support/path_text.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtensaoIni = ".ini";
constexpr char kInicioExtensao = '.';
// What the operator reads when the settings cannot be saved, around the file's full path: what
// went wrong and what to check, in their language.
constexpr std::string_view kFalhaAoGravar = "Não foi possível gravar as configurações em ";
constexpr std::string_view kFalhaAoGravarOQueFazer =
    ": verifique se a pasta existe e se você tem permissão para gravar nela.";
// A value the file cannot keep is the operator's text, not the file's fault: say so.
constexpr std::string_view kValorComQuebraDeLinha =
    "O texto informado tem uma quebra de linha e não pode ser gravado nas configurações em ";
constexpr std::string_view kValorComQuebraDeLinhaOQueFazer = ": informe-o em uma só linha.";
// A value holding these would end its line in the file (or, for the null, end the text the
// profile functions see): refused rather than stored cut short or as extra lines.
constexpr std::string_view kProibidosNoValor{"\r\n\0", 3};

// The archive's switch, as people write it in the file.
constexpr std::string_view kLigado[] = {"1", "sim"};
constexpr std::string_view kDesligado[] = {"0", "não", "nao"};
// The largest bounds taken as meant: a century, ten million labels, a terabyte. Anything larger is
// a typing error, not a wish.
constexpr std::uintmax_t kMaximoDias = 36'500;
constexpr std::uintmax_t kMaximoEtiquetas = 10'000'000;
constexpr std::uintmax_t kMaximoMegabytes = 1024 * 1024;
constexpr std::uintmax_t kBytesPorMegabyte = 1024 * 1024;

}  // namespace

std::string IniNameFor(std::string_view exePath) {
  const auto fimDaPasta = exePath.find_last_of(kSeparadoresDePasta);
  const std::size_t inicioDoNome = fimDaPasta == std::string_view::npos ? 0 : fimDaPasta + 1;
  const std::string_view nome = exePath.substr(inicioDoNome);
  std::string resultado(exePath.substr(0, inicioDoNome));
  resultado += nome.substr(0, nome.rfind(kInicioExtensao));
  resultado += kExtensaoIni;
  return resultado;
}

fs::path NomeArquivoIni() {
  return settings_platform::LocalDoIni(
      PathFromText(IniNameFor(TextFromPath(CaminhoDoExecutavel()))));
}

fs::path PastaDoArquivoIni() {
  return NomeArquivoIni().parent_path();
}

namespace {

std::string LerValorDoIni(const fs::path& ini, std::string_view chave) {
  std::error_code erro;
  const fs::path completo = fs::absolute(ini, erro);
  if (erro) return {};
  return settings_platform::LerValor(completo, kSecaoIni, chave);
}

std::string LerValorDoIniDoPrograma(std::string_view chave) {
  try {
    return LerValorDoIni(NomeArquivoIni(), chave);
  } catch (const std::exception&) {
    // Without the executable's path there is no settings file to read: same as a missing one.
    return {};
  }
}

void GravarValorNoIni(const fs::path& ini, std::string_view chave, const std::string& valor) {
  std::error_code erro;
  fs::path completo = fs::absolute(ini, erro);
  if (erro) completo = ini;
  if (valor.find_first_of(kProibidosNoValor) != std::string::npos) {
    throw SettingsError(std::string(kValorComQuebraDeLinha) + TextFromPath(completo) +
                        std::string(kValorComQuebraDeLinhaOQueFazer));
  }
  if (!settings_platform::GravarValor(completo, kSecaoIni, chave, valor)) {
    throw SettingsError(std::string(kFalhaAoGravar) + TextFromPath(completo) +
                        std::string(kFalhaAoGravarOQueFazer));
  }
}

// The program's settings file, its folder made first: the user's configuration folder may not
// exist yet on a new account (the executable's folder always does), whichever value is stored
// first.
fs::path IniDoProgramaComPasta() {
  const fs::path ini = NomeArquivoIni();
  // A failure here is reported by the write that follows, with the file's whole path.
  std::error_code erro;
  fs::create_directories(ini.parent_path(), erro);
  return ini;
}

}  // namespace

std::string LerPastaMonitorada() {
  return LerValorDoIniDoPrograma(kChavePastaLeitura);
}

std::string LerPastaMonitorada(const fs::path& ini) {
  return LerValorDoIni(ini, kChavePastaLeitura);
}

void GravarPastaMonitorada(const std::string& folder) {
  GravarPastaMonitorada(folder, IniDoProgramaComPasta());
}

void GravarPastaMonitorada(const std::string& folder, const fs::path& ini) {
  GravarValorNoIni(ini, kChavePastaLeitura, folder);
}

std::string LerPorta() {
  return LerValorDoIniDoPrograma(kChavePorta);
}

std::string LerPorta(const fs::path& ini) {
  return LerValorDoIni(ini, kChavePorta);
}

void GravarPorta(const std::string& porta) {
  GravarPorta(porta, IniDoProgramaComPasta());
}

void GravarPorta(const std::string& porta, const fs::path& ini) {
  GravarValorNoIni(ini, kChavePorta, porta);
}

namespace {

std::string SemEspacosNasPontas(std::string texto) {
  constexpr std::string_view kEspacos = " \t";
  texto.erase(0, std::min(texto.find_first_not_of(kEspacos), texto.size()));
  texto.erase(std::min(texto.find_last_not_of(kEspacos) + 1, texto.size()));
  return texto;
}

bool UmDe(std::string_view valor, std::span<const std::string_view> palavras) {
  return std::any_of(palavras.begin(), palavras.end(), [&](std::string_view palavra) {
    return std::equal(
        valor.begin(), valor.end(), palavra.begin(), palavra.end(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; });
  });
}

// A whole number from 1 to `maximo`, or nothing.
std::optional<std::uintmax_t> NumeroPositivo(const std::string& valor, std::uintmax_t maximo) {
  std::uintmax_t numero = 0;
  const char* fim = valor.data() + valor.size();
  const auto [parou, erro] = std::from_chars(valor.data(), fim, numero);
  if (valor.empty() || erro != std::errc{} || parou != fim || numero == 0 || numero > maximo) {
    return std::nullopt;
  }
  return numero;
}

template <typename Ler>
ArchiveLimits LimitesLidos(Ler ler) {
  ArchiveLimits limites;
  const std::string ligado = SemEspacosNasPontas(ler(kChaveGuardarEtiquetas));
  if (UmDe(ligado, kLigado)) limites.enabled = true;
  if (UmDe(ligado, kDesligado)) limites.enabled = false;
  if (const auto dias =
          NumeroPositivo(SemEspacosNasPontas(ler(kChaveGuardarEtiquetasDias)), kMaximoDias)) {
    limites.maxAge = std::chrono::days(*dias);
  }
  if (const auto etiquetas = NumeroPositivo(
          SemEspacosNasPontas(ler(kChaveGuardarEtiquetasQuantidade)), kMaximoEtiquetas)) {
    limites.maxEntries = static_cast<std::size_t>(*etiquetas);
  }
  if (const auto megabytes = NumeroPositivo(
          SemEspacosNasPontas(ler(kChaveGuardarEtiquetasMegabytes)), kMaximoMegabytes)) {
    limites.maxBytes = *megabytes * kBytesPorMegabyte;
  }
  return limites;
}

}  // namespace

ArchiveLimits LerLimitesDoArquivo() {
  return LimitesLidos([](std::string_view chave) { return LerValorDoIniDoPrograma(chave); });
}

ArchiveLimits LerLimitesDoArquivo(const fs::path& ini) {
  return LimitesLidos([&](std::string_view chave) { return LerValorDoIni(ini, chave); });
}

}  // namespace kalvero
