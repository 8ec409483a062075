// The portable INI reader and writer behind the settings file where Windows' profile functions are
// missing.
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "tests/temp_folder.h"

namespace kalvero::ini {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr std::size_t kLimite = 2047;

void EscreverArquivo(const fs::path& arquivo, std::string_view conteudo) {
  std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
  saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  ASSERT_TRUE(saida.good());
}

std::string LerArquivo(const fs::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

struct CasoLeitura {
  std::string_view texto;
  std::string_view secao;
  std::string_view chave;
  std::optional<std::string_view> valor;
};

TEST(FindValue, LeComoAsFuncoesDePerfilDoWindows) {
  using namespace std::string_view_literals;
  const CasoLeitura casos[] = {
      {"[S]\nA=1\n", "S", "A", "1"},
      {"[inisistema]\npastaleituraarquivo=x\n", "IniSistema", "PastaLeituraArquivo", "x"},
      {"[S]\r\nA=1\r\n", "S", "A", "1"},
      {"\xEF\xBB\xBF[S]\nA=1", "S", "A", "1"},
      {"  [ S ]  \n  A  =  com espaço \t \n", "S", "A", "com espaço"},
      {"[S] ; comentário\nA=1\n", "S", "A", "1"},
      {"[S]\nA=b=c\n", "S", "A", "b=c"},
      {"[S]\nA=x ; y\n", "S", "A", "x ; y"},
      {"[S]\nA\n", "S", "A", ""},
      {"[S]\nA=\n", "S", "A", ""},
      // One pair of matching quotes goes, after the whitespace around them.
      {"[S]\nA=  \"  x \"  \n", "S", "A", "  x "},
      {"[S]\nA='y'\n", "S", "A", "y"},
      {"[S]\nA=\"\"\"\"\n", "S", "A", "\"\""},
      {"[S]\nA=\"z\n", "S", "A", "\"z"},
      {"[S]\nA=\"\n", "S", "A", "\""},
      {"[S]\nA='z\"\n", "S", "A", "'z\""},
      // The value ends at a null byte.
      {"[S]\nA=ab \0cd\n"sv, "S", "A", "ab"},
      // Only the first section of a name and its first key count.
      {"[S]\nA=1\n[S]\nA=2\nB=3\n", "S", "A", "1"},
      {"[S]\nA=1\n[S]\nA=2\nB=3\n", "S", "B", std::nullopt},
      {"[S]\nA=1\nA=2\n", "S", "A", "1"},
      // Comments, keys before any section and broken headers are no match.
      {"[S]\n;A=1\n", "S", "A", std::nullopt},
      {"A=1\n[S]\n", "S", "A", std::nullopt},
      {"[S\nA=1\n", "S", "A", std::nullopt},
      {"[T]\nA=1\n", "S", "A", std::nullopt},
      {"", "S", "A", std::nullopt},
  };
  for (const CasoLeitura& caso : casos) {
    EXPECT_EQ(FindValue(caso.texto, caso.secao, caso.chave), caso.valor) << caso.texto;
  }
}

struct CasoEscrita {
  std::string_view antes;
  std::string_view valor;
  std::string_view depois;
};

TEST(WithValue, MudaOuAcrescentaUmaLinhaEMantemAsOutras) {
  const CasoEscrita casos[] = {
      {"", "v", "[S]\nA=v\n"},
      // The key keeps its spelling, indentation and spacing; other lines keep their endings.
      {"; topo\r\n[s]\r\n  a = velho \r\nB=2\n", "v", "; topo\r\n[s]\r\n  a = v\r\nB=2\n"},
      {"[S]\nA=1", "v", "[S]\nA=v"},
      {"[S]\nA\n", "v", "[S]\nA=v\n"},
      {"\xEF\xBB\xBF[S]\nA=1\n", "v", "\xEF\xBB\xBF[S]\nA=v\n"},
      // A new key goes after the section's last key.
      {"[S]\nB=2\n\n; sobre T\n[T]\nC=3\n", "v", "[S]\nB=2\nA=v\n\n; sobre T\n[T]\nC=3\n"},
      {"[S]\r\n[T]\r\n", "v", "[S]\r\nA=v\r\n[T]\r\n"},
      {"[S]", "v", "[S]\nA=v\n"},
      {"[S]\nB=1\n[S]\nA=1\n", "v", "[S]\nB=1\nA=v\n[S]\nA=1\n"},
      // A new section goes at the end, after a blank line.
      {"[T]\r\nC=3", "v", "[T]\r\nC=3\r\n\r\n[S]\r\nA=v\r\n"},
      {"[T]\nC=3\n\n", "v", "[T]\nC=3\n\n[S]\nA=v\n"},
      {";A=1\n", "v", ";A=1\n\n[S]\nA=v\n"},
      // Values that reading would change are quoted.
      {"", " x", "[S]\nA=\" x\"\n"},
      {"", "'q'", "[S]\nA=\"'q'\"\n"},
  };
  for (const CasoEscrita& caso : casos) {
    EXPECT_EQ(WithValue(caso.antes, "S", "A", caso.valor), caso.depois) << caso.antes;
  }
}

TEST(WithValue, ValoresVoltamExatamenteComoGravados) {
  const std::string_view valores[] = {
      "",     " x",    "x ",  "\t",  "\"q\"",  "'q'",      "\"",          "\"\"",
      "'a\"", "a = b", "; c", "[S]", "日本 ç", "\xFF\xFE", "C:\\pasta\\", "/home/usuário/pasta/",
  };
  const std::string_view arquivos[] = {"", "[S]\nA=antigo\n", "[s]\r\nB=1\r\n", "[T]\nA=1"};
  for (const std::string_view arquivo : arquivos) {
    for (const std::string_view valor : valores) {
      const std::optional<std::string> texto = WithValue(arquivo, "S", "A", valor);
      ASSERT_TRUE(texto) << valor;
      EXPECT_EQ(FindValue(*texto, "S", "A"), valor) << *texto;
    }
  }
}

TEST(WithValue, RecusaNomesEValoresQueNaoCabemNumaLinha) {
  using namespace std::string_view_literals;
  const std::string_view valores[] = {"a\nB=1", "a\r\nB=1", "a\rb", "a\0b"sv};
  for (const std::string_view valor : valores) {
    EXPECT_EQ(WithValue("[S]\nA=1\n", "S", "A", valor), std::nullopt) << valor;
  }
  const std::string_view chaves[] = {"", " A", "A ", "A=B", ";A", "[A", "A\nB", "A\0"sv};
  for (const std::string_view chave : chaves) {
    EXPECT_EQ(WithValue("", "S", chave, "v"), std::nullopt) << chave;
  }
  const std::string_view secoes[] = {"", " S", "S ", "S\n[T", "S\0"sv};
  for (const std::string_view secao : secoes) {
    EXPECT_EQ(WithValue("", secao, "A", "v"), std::nullopt) << secao;
  }
}

struct CasoCorte {
  std::string_view texto;
  std::size_t maximo;
  std::string_view inicio;
};

TEST(FirstChars, CortaEntreCaracteresUtf8) {
  const CasoCorte casos[] = {
      {"abc", 2, "ab"},
      {"abc", 5, "abc"},
      {"ç日本", 2, "ç日"},
      {"日本", 1, "日"},
      {"😀x", 1, "😀"},
      {"abc", 0, ""},
      // Bytes that start no valid sequence count one each.
      {"\xFF\xFE\xFD", 2, "\xFF\xFE"},
      {"\xE6\x97", 1, "\xE6"},
      {"\x80\x80\x80", 1, "\x80"},
  };
  for (const CasoCorte& caso : casos) {
    EXPECT_EQ(FirstChars(caso.texto, caso.maximo), caso.inicio) << caso.texto;
  }
}

TEST(ReadValue, CortaNoLimiteSemPartirCaracteres) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  EXPECT_EQ(ReadValue(ini, "S", "A", kLimite), "");

  const std::string quase(kLimite - 1, 'a');
  EscreverArquivo(ini, "[S]\nA=" + quase + "日本\n");
  EXPECT_EQ(ReadValue(ini, "S", "A", kLimite), quase + "日");
  EXPECT_EQ(ReadValue(ini, "S", "B", kLimite), "");
}

TEST(ReadValue, LinhaDe100KBELixoBinarioNaoDerrubam) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  const std::string linhaLonga(100 * 1024, 'x');
  EscreverArquivo(ini, "[S]\n" + linhaLonga + "\nA=" + linhaLonga + "\n");
  EXPECT_EQ(ReadValue(ini, "S", "A", kLimite), std::string(kLimite, 'x'));

  std::mt19937 aleatorio(20240601);
  std::string lixo(64 * 1024, '\0');
  for (char& byte : lixo) byte = static_cast<char>(aleatorio());
  EscreverArquivo(ini, lixo);
  EXPECT_LE(ReadValue(ini, "S", "A", kLimite).size(), kLimite * 4);
  EXPECT_TRUE(WriteValue(ini, "S", "A", "v"));
  EXPECT_EQ(ReadValue(ini, "S", "A", kLimite), "v");
  EXPECT_EQ(LerArquivo(ini).substr(0, lixo.size()), lixo);
}

TEST(WriteValue, CriaOArquivoEMantemOsOutrosBytes) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  ASSERT_TRUE(WriteValue(ini, "IniSistema", "PastaLeituraArquivo", "/srv/etiquetas/"));
  EXPECT_EQ(LerArquivo(ini), "[IniSistema]\nPastaLeituraArquivo=/srv/etiquetas/\n");

  const std::string antes =
      "; configuração\r\n[Outra]\r\nx = 1\r\n\r\n[INISISTEMA]\r\npastaleituraarquivo=/velha/\r\n"
      "  ; fim\r\n[Fim]\r\ny=2";
  EscreverArquivo(ini, antes);
  ASSERT_TRUE(WriteValue(ini, "IniSistema", "PastaLeituraArquivo", "/nova/"));
  std::string esperado = antes;
  esperado.replace(esperado.find("/velha/"), 7, "/nova/");
  EXPECT_EQ(LerArquivo(ini), esperado);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta.path()), fs::directory_iterator()), 1);
}

TEST(Windows1252, CadaByteTemUmCaractereEVoltaIgual) {
  std::string todos;
  for (int byte = 0; byte < 256; ++byte) todos += static_cast<char>(byte);
  const std::string utf8 = Utf8FromWindows1252(todos);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Windows1252FromUtf8(utf8), todos);

  struct Caso {
    std::string_view ansi;
    std::string_view utf8;
  };
  const Caso casos[] = {
      {"Expedi\xE7\xE3o", "Expedição"},
      {"\x80 \x8C \x9F", "€ Œ Ÿ"},
      // Undefined in the code page: the control character of the same number, as on Windows.
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},
      {"\xA0\xFF", "\xC2\xA0ÿ"},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(Utf8FromWindows1252(caso.ansi), caso.utf8) << caso.utf8;
    EXPECT_EQ(Windows1252FromUtf8(caso.utf8), caso.ansi) << caso.utf8;
  }
  // Characters the code page lacks, and bytes that are no UTF-8 at all.
  for (const std::string_view semAnsi : {"日本", "ção 日", "\xE7\xE3", "\xC2"}) {
    EXPECT_EQ(Windows1252FromUtf8(semAnsi), std::nullopt) << semAnsi;
  }
}

TEST(IsValidUtf8, SoSequenciasCompletasENaMenorForma) {
  struct Caso {
    std::string_view texto;
    bool valido;
  };
  const Caso casos[] = {
      {"", true},
      {"ASCII puro", true},
      {"Expedição 日本 \xF0\x9F\x93\xA6", true},
      {"\xEF\xBB\xBF[S]", true},
      {"Expedi\xE7\xE3o", false},   // Windows-1252
      {"\xC0\x80", false},          // overlong null
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE6\x97", false},          // cut short
      {"\x80", false},              // a continuation byte alone
  };
  for (const Caso& caso : casos) EXPECT_EQ(IsValidUtf8(caso.texto), caso.valido) << caso.texto;
}

TEST(ReadValue, ArquivoQueNaoEUtf8ELidoComoWindows1252) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  const auto ler = [&](std::string_view chave) {
    return ReadValue(ini, "IniSistema", chave, kLimite, FileEncoding::kUtf8OrWindows1252);
  };
  EscreverArquivo(ini,
                  "[IniSistema]\r\nPastaLeituraArquivo=/srv/Expedi\xE7\xE3o/\r\nPorta=\x80\r\n");
  EXPECT_EQ(ler("PastaLeituraArquivo"), "/srv/Expedição/");
  EXPECT_EQ(ler("Porta"), "€");
  // The limit counts the characters read, each one byte in the file.
  EscreverArquivo(ini, "[IniSistema]\nPorta=" + std::string(kLimite + 5, '\xE7') + "\n");
  std::string cedilhas;
  for (std::size_t i = 0; i < kLimite; ++i) cedilhas += "ç";
  EXPECT_EQ(ler("Porta"), cedilhas);

  // UTF-8, with or without its mark, stays UTF-8; a mark with bad bytes after it too.
  EscreverArquivo(ini, "[IniSistema]\nPorta=Expedição\n");
  EXPECT_EQ(ler("Porta"), "Expedição");
  EscreverArquivo(ini, "\xEF\xBB\xBF[IniSistema]\nPorta=Expedição \xFF\n");
  EXPECT_EQ(ler("Porta"), "Expedição \xFF");
}

struct CasoGravacao1252 {
  const char* nome;
  std::string antes;
  std::string_view valor;
  std::string depois;
};

TEST(WriteValue, ArquivoWindows1252FicaEm1252OuPassaInteiroParaUtf8) {
  const std::string ansi = "; configura\xE7\xE3o\r\n[IniSistema]\r\nPorta=T\xE9rmica\r\n";
  const CasoGravacao1252 casos[] = {
      {"a value the code page holds is written in it, the rest untouched", ansi,
       "/srv/Expedição €/", ansi + "PastaLeituraArquivo=/srv/Expedi\xE7\xE3o \x80/\r\n"},
      {"a value it cannot hold turns the whole file into UTF-8", ansi, "/srv/日本/",
       "; configuração\r\n[IniSistema]\r\nPorta=Térmica\r\nPastaLeituraArquivo=/srv/日本/\r\n"},
      {"a UTF-8 file stays UTF-8", "[IniSistema]\nPorta=Térmica\n", "/srv/Expedição/",
       "[IniSistema]\nPorta=Térmica\nPastaLeituraArquivo=/srv/Expedição/\n"},
      {"a new file is UTF-8", "", "/srv/Expedição/",
       "[IniSistema]\nPastaLeituraArquivo=/srv/Expedição/\n"},
  };
  for (const CasoGravacao1252& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const TempFolder pasta;
    const fs::path ini = pasta / "config.ini";
    if (!caso.antes.empty()) EscreverArquivo(ini, caso.antes);
    ASSERT_TRUE(WriteValue(ini, "IniSistema", "PastaLeituraArquivo", caso.valor,
                           FileEncoding::kUtf8OrWindows1252));
    EXPECT_EQ(LerArquivo(ini), caso.depois);
    for (const auto& [chave, valor] : {std::pair{"PastaLeituraArquivo", caso.valor},
                                       std::pair{"Porta", std::string_view("Térmica")}}) {
      if (caso.antes.empty() && std::string_view(chave) == "Porta") continue;
      EXPECT_EQ(ReadValue(ini, "IniSistema", chave, kLimite, FileEncoding::kUtf8OrWindows1252),
                valor);
    }
  }
}

TEST(WriteValue, FalhaSemMexerNoArquivo) {
  const TempFolder pasta;
  EXPECT_FALSE(WriteValue(pasta / "falta" / "config.ini", "S", "A", "v"));
  EXPECT_FALSE(fs::exists(pasta / "falta"));

  fs::create_directory(pasta / "pasta.ini");
  EXPECT_FALSE(WriteValue(pasta / "pasta.ini", "S", "A", "v"));

  // Read-only like the Windows attribute: refused even where the user could write it anyway.
  const fs::path ini = pasta / "config.ini";
  EscreverArquivo(ini, "[S]\nA=1\n");
  EXPECT_FALSE(WriteValue(ini, "S", "A", "a\nB=2"));
  fs::permissions(ini, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(WriteValue(ini, "S", "A", "2"));
  EXPECT_EQ(LerArquivo(ini), "[S]\nA=1\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta.path()), fs::directory_iterator()), 2);
}

TEST(WriteValue, UmLinkESubstituidoENuncaGravadoPorDentro) {
  const TempFolder pasta;
  const fs::path real = pasta / "real.ini";
  const fs::path link = pasta / "link.ini";
  EscreverArquivo(real, "[S]\nA=1\nB=x\n");
  std::error_code erro;
  fs::create_symlink(real, link, erro);
  if (erro) GTEST_SKIP() << "no symbolic links here: " << erro.message();
  EXPECT_EQ(ReadValue(link, "S", "B", kLimite), "x");
  ASSERT_TRUE(WriteValue(link, "S", "A", "2"));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(LerArquivo(link), "[S]\nA=2\nB=x\n");
  EXPECT_EQ(LerArquivo(real), "[S]\nA=1\nB=x\n");
}

}  // namespace
}  // namespace kalvero::ini
