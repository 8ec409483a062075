// The settings file in each encoding people save it in, through the Windows implementation: a
// folder with accents must come back as written, and writing must keep the file's other text.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "settings/settings_platform.h"
#include "support/utf16_win.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The ANSI files below are in code page 1252, the ANSI code page of Windows in Portuguese (and
// English). The test prefix has it as well: Wine takes the ANSI code page from the Unix locale,
// and C, C.UTF-8 and an unset LANG all give English (United States), code page 1252 (GetACP()
// under Wine 8.0 with scripts/wine-prefix.sh).
constexpr UINT kCodigoAnsi = 1252;

constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kMarcaUtf16 = "\xFF\xFE";

constexpr std::string_view kPasta = "C:\\Etiquetas\\Expedição\\";
// A settings file as an operator edits it: accents outside the value too, and the section on the
// first line, right after a byte order mark if there is one.
constexpr std::string_view kArquivoDoOperador =
    "[IniSistema]\r\n"
    "PastaLeituraArquivo=C:\\Etiquetas\\Expedição\\\r\n"
    "; Configuração da conferência\r\n"
    "[Outra]\r\n"
    "Nome=Conferência\r\n";

void EscreverArquivo(const fs::path& arquivo, std::string_view conteudo) {
  std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
  saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  ASSERT_TRUE(saida.good()) << TextFromPath(arquivo);
}

std::string EmUtf16(std::string_view utf8) {
  std::string bytes(kMarcaUtf16);
  for (const wchar_t unidade : Widen(utf8)) {
    bytes += static_cast<char>(unidade & 0xFF);
    bytes += static_cast<char>((unidade >> 8) & 0xFF);
  }
  return bytes;
}

std::string EmAnsi(std::string_view utf8) {
  const std::wstring texto = Widen(utf8);
  const int tamanho = WideCharToMultiByte(
      kCodigoAnsi, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(tamanho), '\0');
  WideCharToMultiByte(kCodigoAnsi, 0, texto.data(), static_cast<int>(texto.size()), bytes.data(),
                      tamanho, nullptr, nullptr);
  return bytes;
}

// The file's text as an editor shows it: a byte order mark says the encoding; without one, bytes
// that are valid UTF-8 are UTF-8 and any others are ANSI. A file that mixes UTF-8 and ANSI text
// shows one of them garbled.
std::string LerArquivo(const fs::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

std::string TextoDoArquivo(const fs::path& arquivo) {
  const std::string bytes = LerArquivo(arquivo);
  if (bytes.starts_with(kMarcaUtf16)) {
    std::wstring texto;
    for (std::size_t i = kMarcaUtf16.size(); i + 1 < bytes.size(); i += 2) {
      texto += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                    static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return Narrow(texto);
  }
  if (bytes.starts_with(kMarcaUtf8)) return bytes.substr(kMarcaUtf8.size());
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, 0) != 0) {
    return bytes;
  }
  std::wstring texto(bytes.size(), L'\0');
  texto.resize(static_cast<std::size_t>(
      MultiByteToWideChar(kCodigoAnsi, 0, bytes.data(), static_cast<int>(bytes.size()),
                          texto.data(), static_cast<int>(texto.size()))));
  return Narrow(texto);
}

// Non-blank lines without their endings: the profile functions rewrite the file with their own
// line endings.
std::vector<std::string> LinhasComTexto(const std::string& texto) {
  std::vector<std::string> linhas;
  std::istringstream entrada(texto);
  for (std::string linha; std::getline(entrada, linha);) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!linha.empty()) linhas.push_back(linha);
  }
  return linhas;
}

struct ArquivoCodificado {
  std::string_view codificacao;
  std::string bytes;
};

// kArquivoDoOperador in every encoding a settings file is found in.
std::vector<ArquivoCodificado> ArquivosDoOperador() {
  return {
      {"UTF-8 sem marca", std::string(kArquivoDoOperador)},
      {"UTF-8 com marca", std::string(kMarcaUtf8) + std::string(kArquivoDoOperador)},
      {"UTF-16 com marca", EmUtf16(kArquivoDoOperador)},
      {"ANSI (1252)", EmAnsi(kArquivoDoOperador)},
  };
}

class ArquivoDeConfiguracao : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the ANSI cases depend on; a prefix with another code page would fail them all.
    ASSERT_EQ(GetACP(), kCodigoAnsi);
  }

  const TempFolder pasta_;
  const fs::path ini_ = pasta_ / "kalveroMonitorArgox.ini";
};

TEST_F(ArquivoDeConfiguracao, PastaComAcentoEmCadaCodificacao) {
  for (const ArquivoCodificado& arquivo : ArquivosDoOperador()) {
    EscreverArquivo(ini_, arquivo.bytes);
    EXPECT_EQ(LerPastaMonitorada(ini_), kPasta) << arquivo.codificacao;
    // Every value goes through the same reading, not only the folder.
    EXPECT_EQ(settings_platform::LerValor(ini_, "Outra", "Nome"), "Conferência")
        << arquivo.codificacao;
  }
}

struct CasoLeitura {
  std::string_view descricao;
  std::string_view bytes;
  std::string_view pasta;
};

TEST_F(ArquivoDeConfiguracao, SemMarcaEForaDoUtf8EhAnsi) {
  const CasoLeitura casos[] = {
      {"só ASCII", "[IniSistema]\r\nPastaLeituraArquivo=C:\\Etiquetas\\Expedicao\\\r\n",
       "C:\\Etiquetas\\Expedicao\\"},
      {"ANSI com comentário em UTF-8",
       "; Configuração\r\n[IniSistema]\r\nPastaLeituraArquivo=C:\\Expedi\xE7\xE3o\\\r\n",
       "C:\\Expedição\\"},
      // Forms a lax decoder accepts: an overlong "/", a surrogate, a sequence cut by the end.
      {"forma longa demais", "[IniSistema]\r\nPastaLeituraArquivo=C:\\a\xC0\xAF\r\n", "C:\\aÀ¯"},
      {"surrogate", "[IniSistema]\r\nPastaLeituraArquivo=C:\\a\xED\xA0\x80\r\n", "C:\\aí\u00A0€"},
      {"sequência cortada", "[IniSistema]\r\nPastaLeituraArquivo=C:\\Expedi\xC3", "C:\\ExpediÃ"},
  };
  for (const CasoLeitura& caso : casos) {
    EscreverArquivo(ini_, caso.bytes);
    EXPECT_EQ(LerPastaMonitorada(ini_), caso.pasta) << caso.descricao;
  }
}

std::string Repetido(std::string_view texto, std::size_t vezes) {
  std::string resultado;
  for (std::size_t i = 0; i < vezes; ++i) resultado += texto;
  return resultado;
}

struct CasoLimite {
  std::string_view descricao;
  std::string valor;
  std::string lido;
};

// The limit counts characters (UTF-16 units, as on every other Windows path), not bytes: "ç" is
// two bytes in UTF-8.
TEST_F(ArquivoDeConfiguracao, LimiteDeCaracteresNoUtf8SemMarca) {
  constexpr std::size_t kLimite = kMaximoCaracteresValor;
  constexpr std::string_view kCedilha = "ç";
  // Two UTF-16 units: a surrogate pair.
  constexpr std::string_view kForaDoBmp = "😀";
  const CasoLimite casos[] = {
      {"um a menos", Repetido(kCedilha, kLimite - 1), Repetido(kCedilha, kLimite - 1)},
      {"no limite", Repetido(kCedilha, kLimite), Repetido(kCedilha, kLimite)},
      {"um a mais", Repetido(kCedilha, kLimite + 1), Repetido(kCedilha, kLimite)},
      {"muito longo", Repetido(kCedilha, 5000), Repetido(kCedilha, kLimite)},
      {"par que cabe", Repetido(kCedilha, kLimite - 2) + std::string(kForaDoBmp),
       Repetido(kCedilha, kLimite - 2) + std::string(kForaDoBmp)},
      {"par que não cabe inteiro", Repetido(kCedilha, kLimite - 1) + std::string(kForaDoBmp),
       Repetido(kCedilha, kLimite - 1)},
  };
  for (const CasoLimite& caso : casos) {
    EscreverArquivo(ini_, "[IniSistema]\r\nPastaLeituraArquivo=" + caso.valor + "\r\n");
    // Compared whole, reported by size: the values are thousands of characters long.
    const std::string lido = LerPastaMonitorada(ini_);
    EXPECT_TRUE(lido == caso.lido) << caso.descricao << ": " << lido.size() << " bytes read, "
                                   << caso.lido.size() << " expected";
  }
}

// Storing a folder changes that one value: the file's other text, accents included, reads as
// before, whatever its encoding and whether or not the new folder fits the ANSI code page.
TEST_F(ArquivoDeConfiguracao, GravarGuardaOOutroTextoEmCadaCodificacao) {
  const std::string_view pastas[] = {"C:\\nova\\", kPasta, "C:\\Etiquetas\\日本\\"};
  for (const ArquivoCodificado& arquivo : ArquivosDoOperador()) {
    for (const std::string_view pasta : pastas) {
      EscreverArquivo(ini_, arquivo.bytes);
      GravarPastaMonitorada(std::string(pasta), ini_);

      std::vector<std::string> esperado = LinhasComTexto(std::string(kArquivoDoOperador));
      esperado[1] = "PastaLeituraArquivo=" + std::string(pasta);
      EXPECT_EQ(LinhasComTexto(TextoDoArquivo(ini_)), esperado)
          << arquivo.codificacao << ", " << pasta;
      EXPECT_EQ(LerPastaMonitorada(ini_), pasta) << arquivo.codificacao << ", " << pasta;
      EXPECT_EQ(settings_platform::LerValor(ini_, "Outra", "Nome"), "Conferência")
          << arquivo.codificacao << ", " << pasta;
    }
  }
}

// A pure-ASCII file reads the same in ANSI and in UTF-8: it stays an ANSI file, as it always
// has, while the folder written into it fits the ANSI code page.
TEST_F(ArquivoDeConfiguracao, ArquivoSoAsciiContinuaAnsiAoGravar) {
  for (const std::string_view pasta : {std::string_view("C:\\nova\\"), kPasta}) {
    EscreverArquivo(ini_, "[IniSistema]\r\nPastaLeituraArquivo=C:\\velha\\\r\n");
    GravarPastaMonitorada(std::string(pasta), ini_);
    EXPECT_EQ(LinhasComTexto(LerArquivo(ini_)),
              LinhasComTexto("[IniSistema]\r\nPastaLeituraArquivo=" + EmAnsi(pasta)))
        << pasta;
    EXPECT_EQ(LerPastaMonitorada(ini_), pasta);
  }
}

}  // namespace
}  // namespace kalvero
