// Random INI texts, from a fixed seed: reading stays within its limit and writing changes nothing
// but the one key it sets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "tests/temp_folder.h"

namespace kalvero::ini {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr std::size_t kLimite = 2047;
constexpr unsigned kSemente = 0x6b616c76;
constexpr int kTextosEmMemoria = 4000;
constexpr int kArquivos = 300;
// A value's UTF-8 characters take at most this many bytes each.
constexpr std::size_t kBytesPorCaractere = 4;

// Pieces that random texts are made of: the INI syntax, the names looked up, line endings,
// nulls, quotes, whitespace and non-ASCII text.
const std::vector<std::string> kPedacos = {
    "[",     "]",    "=",
    ";",     "\r",   "\n",
    "\r\n",  " ",    "\t",
    "\"",    "'",    "S",
    "s",     "A",    "a",
    "T",     "[S]",  "[s]",
    "A=",    "a = ", std::string(1, '\0'),
    "日本",  "ç",    "\xEF\xBB\xBF",
    "\xFF",  "\x80", "\xE6\x97",
    "valor",
};

class GeradorDeTextos {
 public:
  explicit GeradorDeTextos(unsigned semente) : aleatorio_(semente) {}

  std::string TextFromPath() {
    std::string texto;
    const int pedacos = Numero(0, 60);
    for (int i = 0; i < pedacos; ++i) {
      const int sorteio = Numero(0, 99);
      if (sorteio < 3) {
        // A long line: past the read limit.
        texto.append(static_cast<std::size_t>(Numero(1000, 5000)),
                     static_cast<char>(Numero('a', 'z')));
      } else if (sorteio < 15) {
        texto += static_cast<char>(Numero(0, 255));
      } else {
        texto +=
            kPedacos[static_cast<std::size_t>(Numero(0, static_cast<int>(kPedacos.size()) - 1))];
      }
    }
    return texto;
  }

  // A value WithValue accepts: anything but line breaks and nulls.
  std::string Valor() {
    std::string valor = TextFromPath();
    std::erase_if(valor, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return valor;
  }

  std::string_view Secao() { return Numero(0, 1) ? "S" : "s"; }
  std::string_view Chave() { return Numero(0, 1) ? "A" : "a"; }

 private:
  int Numero(int minimo, int maximo) {
    return std::uniform_int_distribution<int>(minimo, maximo)(aleatorio_);
  }

  std::mt19937 aleatorio_;
};

// One line with its ending ("" for a last line without one).
struct Linha {
  std::string conteudo;
  std::string fim;
  bool operator==(const Linha&) const = default;
};

std::vector<Linha> Linhas(std::string_view texto) {
  std::vector<Linha> linhas;
  while (!texto.empty()) {
    const auto quebra = texto.find('\n');
    std::string_view linha = texto.substr(0, quebra);
    std::string fim = quebra == std::string_view::npos ? "" : "\n";
    if (!fim.empty() && linha.ends_with('\r')) {
      linha.remove_suffix(1);
      fim = "\r\n";
    }
    linhas.push_back({std::string(linha), fim});
    texto.remove_prefix(quebra == std::string_view::npos ? texto.size() : quebra + 1);
  }
  return linhas;
}

// Checks that `depois` is `antes` with one line changed, or up to three lines added in one
// place, the last line of `antes` perhaps gaining a line ending.
void ConfereQueSoUmLugarMudou(const std::string& antes, const std::string& depois) {
  std::vector<Linha> a = Linhas(antes);
  const std::vector<Linha> b = Linhas(depois);
  if (!a.empty() && a.back().fim.empty() && b.size() >= a.size()) {
    // A last line "x\r" that gains "\n" reads as "x" ending in "\r\n".
    const Linha& ganhou = b[a.size() - 1];
    if (!ganhou.fim.empty() && (ganhou.conteudo + ganhou.fim).starts_with(a.back().conteudo)) {
      a.back() = ganhou;
    }
  }
  std::size_t inicio = 0;
  while (inicio < a.size() && inicio < b.size() && a[inicio] == b[inicio]) ++inicio;
  std::size_t fim = 0;
  while (fim < a.size() - inicio && fim < b.size() - inicio &&
         a[a.size() - 1 - fim] == b[b.size() - 1 - fim]) {
    ++fim;
  }
  const std::size_t tirados = a.size() - inicio - fim;
  const std::size_t postos = b.size() - inicio - fim;
  EXPECT_LE(tirados, 1u);
  EXPECT_LE(postos, 3u);
  if (tirados == 1) {
    EXPECT_EQ(postos, 1u);
  }
}

TEST(IniAleatorio, LeituraLimitadaEEscritaQueSoMudaAChave) {
  GeradorDeTextos gerador(kSemente);
  for (int i = 0; i < kTextosEmMemoria; ++i) {
    const std::string texto = gerador.TextFromPath();
    const std::string_view secao = gerador.Secao();
    const std::string_view chave = gerador.Chave();
    const std::string valor = gerador.Valor();
    SCOPED_TRACE(::testing::Message() << "text " << i);

    if (const std::optional<std::string> lido = FindValue(texto, secao, chave)) {
      const std::string_view cortado = FirstChars(*lido, kLimite);
      EXPECT_LE(cortado.size(), kLimite * kBytesPorCaractere);
      EXPECT_TRUE(lido->starts_with(cortado));
    }
    const std::optional<std::string> outraAntes = FindValue(texto, "T", "A");

    const std::optional<std::string> escrito = WithValue(texto, secao, chave, valor);
    ASSERT_TRUE(escrito);
    EXPECT_EQ(FindValue(*escrito, "S", "A"), valor);
    EXPECT_EQ(FindValue(*escrito, "T", "A"), outraAntes);
    ConfereQueSoUmLugarMudou(texto, *escrito);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(IniAleatorio, ArquivosAleatoriosNoDisco) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  GeradorDeTextos gerador(kSemente + 1);
  for (int i = 0; i < kArquivos; ++i) {
    const std::string texto = gerador.TextFromPath();
    const std::string valor = gerador.Valor();
    SCOPED_TRACE(::testing::Message() << "file " << i);
    {
      std::ofstream saida(ini, std::ios::binary | std::ios::trunc);
      saida << texto;
    }
    const std::string lido = ReadValue(ini, "S", "A", kLimite);
    EXPECT_EQ(lido, FirstChars(FindValue(texto, "S", "A").value_or(""), kLimite));

    const std::string_view secao = gerador.Secao();
    const std::string_view chave = gerador.Chave();
    ASSERT_TRUE(WriteValue(ini, secao, chave, valor));
    std::ifstream entrada(ini, std::ios::binary);
    const std::string depois{std::istreambuf_iterator<char>(entrada),
                             std::istreambuf_iterator<char>()};
    EXPECT_EQ(depois, WithValue(texto, secao, chave, valor));
    EXPECT_EQ(ReadValue(ini, "S", "A", kLimite), FirstChars(valor, kLimite));
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace kalvero::ini
