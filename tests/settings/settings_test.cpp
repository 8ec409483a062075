// The settings file through the public functions. The same cases run natively and, in the Windows
// build, under Wine through the Windows profile functions.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/temp_folder.h"

#ifdef _WIN32
#include <process.h>
#endif

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// What the operator reads when the file cannot be written, and when the text cannot be kept.
std::string FalhaAoGravar(const fs::path& ini) {
  return "Não foi possível gravar as configurações em " + TextFromPath(ini) +
         ": verifique se a pasta existe e se você tem permissão para gravar nela.";
}
std::string TextoEmVariasLinhas(const fs::path& ini) {
  return "O texto informado tem uma quebra de linha e não pode ser gravado nas configurações em " +
         TextFromPath(ini) + ": informe-o em uma só linha.";
}
constexpr std::string_view kPastaUnicode = "C:\\Usuários\\Ação\\Etiquetas ç 日本\\";
// Written by the renamed copy of this program into its own settings file.
constexpr std::string_view kMarcaDaCopia = "D:\\gravado pela cópia\\";

void EscreverArquivo(const fs::path& arquivo, std::string_view conteudo) {
  std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
  saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  ASSERT_TRUE(saida.good()) << TextFromPath(arquivo);
}

std::string LerArquivo(const fs::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// The file's text in UTF-8: Windows keeps Unicode settings files in UTF-16 (little-endian, with
// its byte order mark).
std::string TextoDoArquivo(const std::string& bytes) {
  constexpr std::string_view kMarcaUtf16 = "\xFF\xFE";
  if (!bytes.starts_with(kMarcaUtf16)) return bytes;
  std::u16string utf16;
  for (std::size_t i = kMarcaUtf16.size(); i + 1 < bytes.size(); i += 2) {
    utf16 += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  std::string utf8;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// The file's non-blank lines without their line endings: the Windows profile functions rewrite
// the whole file with their own line endings and drop blank lines.
std::vector<std::string> LinhasComTexto(const std::string& bytes) {
  std::vector<std::string> linhas;
  std::istringstream entrada(TextoDoArquivo(bytes));
  for (std::string linha; std::getline(entrada, linha);) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!linha.empty()) linhas.push_back(linha);
  }
  return linhas;
}

// The message of the SettingsError that GravarPastaMonitorada raises, or nullopt without one.
std::optional<std::string> ErroAoGravar(const std::string& pasta, const fs::path& ini) {
  try {
    GravarPastaMonitorada(pasta, ini);
  } catch (const SettingsError& erro) {
    return erro.what();
  }
  return std::nullopt;
}

// Runs `programa` with `argumentos` through the command interpreter; its exit code.
int Executar(const fs::path& programa, std::string_view argumentos) {
#ifdef _WIN32
  // cmd.exe drops the outer pair of quotes and keeps the quoted program path.
  const std::wstring comando =
      L"\"\"" + programa.wstring() + L"\" " + PathFromText(argumentos).wstring() + L"\"";
  return _wsystem(comando.c_str());
#else
  std::string comando = "'";
  comando.append(programa.string()).append("' ").append(argumentos);
  return std::system(comando.c_str());
#endif
}

struct CasoNomeIni {
  std::string_view executavel;
  std::string_view iniWindows;
  std::string_view iniPosix;
};

TEST(IniNameFor, TrocaAExtensaoSoNoNomeDoArquivo) {
  const CasoNomeIni casos[] = {
      {"C:\\Programas\\a.b.exe", "C:\\Programas\\a.b.ini", "C:\\Programas\\a.b.ini"},
      {"/opt/kalvero/a.b.exe", "/opt/kalvero/a.b.ini", "/opt/kalvero/a.b.ini"},
      {"C:\\Programas\\monitor", "C:\\Programas\\monitor.ini", "C:\\Programas\\monitor.ini"},
      {"monitor", "monitor.ini", "monitor.ini"},
      // Dots in folder names are not extensions.
      {"C:\\x.y\\prog", "C:\\x.y\\prog.ini", "C:\\x.ini"},
      {"/x.y/prog", "/x.ini", "/x.y/prog.ini"},
      // The drive colon ends the folder part on Windows.
      {"x.y:prog", "x.y:prog.ini", "x.ini"},
      {"C:prog.exe", "C:prog.ini", "C:prog.ini"},
      {"C:\\dir\\prog.", "C:\\dir\\prog.ini", "C:\\dir\\prog.ini"},
      {"C:\\dir\\.oculto", "C:\\dir\\.ini", "C:\\dir\\.ini"},
      {"C:\\Usuários\\Ação\\Etiquetas ç 日本.exe", "C:\\Usuários\\Ação\\Etiquetas ç 日本.ini",
       "C:\\Usuários\\Ação\\Etiquetas ç 日本.ini"},
      {"", ".ini", ".ini"},
  };
  for (const CasoNomeIni& caso : casos) {
    EXPECT_EQ(IniNameFor(caso.executavel), kWindows ? caso.iniWindows : caso.iniPosix)
        << caso.executavel;
  }
}

TEST(NomeArquivoIni, FicaAoLadoDoExecutavelComONomeDele) {
  const fs::path executavel = CaminhoDoExecutavel();
  ASSERT_TRUE(fs::is_regular_file(executavel)) << TextFromPath(executavel);
  const fs::path ini = NomeArquivoIni();
  EXPECT_TRUE(ini.is_absolute()) << TextFromPath(ini);
  EXPECT_EQ(ini.parent_path(), executavel.parent_path());
  EXPECT_EQ(ini.filename(), PathFromText(TextFromPath(executavel.stem()) + ".ini"));
}

// Runs only inside the renamed copy made by the next test.
TEST(NomeArquivoIni, DISABLED_CopiaGravaNoProprioArquivo) {
  GravarPastaMonitorada(std::string(kMarcaDaCopia));
  EXPECT_EQ(LerPastaMonitorada(), kMarcaDaCopia);
}

TEST(NomeArquivoIni, ExecutavelRenomeadoUsaOArquivoDoNovoNome) {
  const TempFolder pasta;
  const fs::path original = CaminhoDoExecutavel();
  const fs::path copia = pasta / ("Cópia ç.v2" + TextFromPath(original.extension()));
  fs::copy_file(original, copia);
  const fs::path iniDoNomeAntigo = pasta / (TextFromPath(original.stem()) + ".ini");
  GravarPastaMonitorada("D:\\antiga\\", iniDoNomeAntigo);

  ASSERT_EQ(Executar(copia,
                     "--gtest_also_run_disabled_tests "
                     "--gtest_filter=NomeArquivoIni.DISABLED_CopiaGravaNoProprioArquivo"),
            0);

  EXPECT_EQ(LerPastaMonitorada(pasta / (TextFromPath(copia.stem()) + ".ini")), kMarcaDaCopia);
  EXPECT_EQ(LerPastaMonitorada(iniDoNomeAntigo), "D:\\antiga\\");
}

TEST(LerPastaMonitorada, VaziaSemArquivoSecaoOuChave) {
  const TempFolder pasta;
  EXPECT_EQ(LerPastaMonitorada(pasta / "nao existe.ini"), "");
  EXPECT_EQ(LerPastaMonitorada(pasta / "pasta que falta" / "config.ini"), "");

  const std::string_view conteudos[] = {
      "",
      "[Outra]\r\nPastaLeituraArquivo=C:\\outra\\\r\n",
      "[IniSistema]\r\nOutraChave=C:\\outra\\\r\n",
      "PastaLeituraArquivo=C:\\sem secao\\\r\n[IniSistema]\r\n",
  };
  const fs::path ini = pasta / "config.ini";
  for (const std::string_view conteudo : conteudos) {
    EscreverArquivo(ini, conteudo);
    EXPECT_EQ(LerPastaMonitorada(ini), "") << conteudo;
  }
}

TEST(LerPastaMonitorada, DevolveOValorGravadoAMaoSemMudar) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  EscreverArquivo(ini, "[inisistema]\r\npastaleituraarquivo = C:\\Etiquetas sem barra \r\n");
  EXPECT_EQ(LerPastaMonitorada(ini), "C:\\Etiquetas sem barra");
}

// A settings file copied from a Windows desk, saved in Windows-1252: its folder reads as the text
// the operator typed, so it is found, and storing another value keeps it readable.
TEST(LerPastaMonitorada, ArquivoEmWindows1252VindoDoWindows) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  const std::string separador = kWindows ? "\\" : "/";
  const std::string inicio = TextFromPath(pasta.path()) + separador;
  const std::string expedicao = inicio + "Expedição" + separador;
  fs::create_directory(PathFromText(expedicao));
  EscreverArquivo(ini, "[IniSistema]\r\nPastaLeituraArquivo=" + inicio + "Expedi\xE7\xE3o" +
                           separador + "\r\nPorta=Argox T\xE9rmica\r\n");

  EXPECT_EQ(LerPastaMonitorada(ini), expedicao);
  EXPECT_TRUE(fs::is_directory(PathFromText(LerPastaMonitorada(ini))));
  EXPECT_EQ(LerPorta(ini), "Argox Térmica");

  for (const std::string& porta : {std::string("Argox Ré"), std::string("Argox 日本")}) {
    GravarPorta(porta, ini);
    EXPECT_EQ(LerPorta(ini), porta);
    EXPECT_EQ(LerPastaMonitorada(ini), expedicao);
  }
}

TEST(LerPastaMonitorada, ValorLongoVoltaCortadoNoLimite) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  std::string longo;
  while (longo.size() < 5000) longo += "0123456789";
  for (const std::size_t tamanho : {kMaximoCaracteresValor - 1, kMaximoCaracteresValor,
                                    kMaximoCaracteresValor + 1, std::size_t{5000}}) {
    const std::string valor = longo.substr(0, tamanho);
    GravarPastaMonitorada(valor, ini);
    EXPECT_EQ(LerPastaMonitorada(ini), valor.substr(0, kMaximoCaracteresValor)) << tamanho;
  }
}

TEST(GravarPastaMonitorada, IdaEVoltaComPastaUnicode) {
  const TempFolder pasta;
  const fs::path ini = pasta / "Configuração 日本.ini";
  GravarPastaMonitorada(std::string(kPastaUnicode), ini);
  EXPECT_EQ(LerPastaMonitorada(ini), kPastaUnicode);
  GravarPastaMonitorada("E:\\outra\\", ini);
  EXPECT_EQ(LerPastaMonitorada(ini), "E:\\outra\\");
}

TEST(GravarPastaMonitorada, MudaSoASuaChave) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  const std::vector<std::string> antes = {
      "[Outra]",
      "Chave=valor 1",
      "[IniSistema]",
      "Antes=1",
      "PastaLeituraArquivo=C:\\velha\\",
      "Depois=2",
      "[Fim]",
      "PastaLeituraArquivo=fica",
  };
  std::string conteudo;
  for (const std::string& linha : antes) conteudo += linha + "\n";
  EscreverArquivo(ini, conteudo);

  GravarPastaMonitorada(std::string(kPastaUnicode), ini);

  std::vector<std::string> esperado = antes;
  esperado[4] = "PastaLeituraArquivo=" + std::string(kPastaUnicode);
  EXPECT_EQ(LinhasComTexto(LerArquivo(ini)), esperado);
  EXPECT_EQ(LerPastaMonitorada(ini), kPastaUnicode);
}

TEST(GravarPastaMonitorada, CriaASecaoQueFalta) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  EscreverArquivo(ini, "[Outra]\r\nChave=valor\r\n");
  GravarPastaMonitorada("C:\\nova\\", ini);
  EXPECT_EQ(LinhasComTexto(LerArquivo(ini)),
            (std::vector<std::string>{"[Outra]", "Chave=valor", "[IniSistema]",
                                      "PastaLeituraArquivo=C:\\nova\\"}));
}

// True when this user may open the file for writing although it is marked read-only: Wine run
// by root maps the attribute to the Unix permissions, which root ignores.
bool SistemaIgnoraSomenteLeitura(const fs::path& arquivo) {
  return kWindows && std::ofstream(arquivo, std::ios::binary | std::ios::app).is_open();
}

TEST(GravarPastaMonitorada, FalhaComOCaminhoCompletoNaMensagem) {
  const TempFolder pasta;
  const std::string_view conteudo = "[IniSistema]\r\nPastaLeituraArquivo=C:\\antes\\\r\n";

  const fs::path semPasta = pasta / "pasta que falta" / "config.ini";
  EXPECT_EQ(ErroAoGravar("C:\\nova\\", semPasta), FalhaAoGravar(semPasta));
  EXPECT_FALSE(fs::exists(semPasta.parent_path()));

  const fs::path umaPasta = pasta / "pasta.ini";
  fs::create_directory(umaPasta);
  EXPECT_EQ(ErroAoGravar("C:\\nova\\", umaPasta), FalhaAoGravar(umaPasta));

  // A line break would put a line of its own into the file; a null would cut the value short.
  const fs::path ini = pasta / "config.ini";
  EscreverArquivo(ini, conteudo);
  for (const std::string& pastaInvalida :
       {std::string("C:\\a\r\nPastaLeituraArquivo=C:\\b\\"), std::string("C:\\a\nX=1"),
        std::string("C:\\a\rX=1"), std::string("C:\\a\0b", 6)}) {
    EXPECT_EQ(ErroAoGravar(pastaInvalida, ini), TextoEmVariasLinhas(ini));
  }
  EXPECT_EQ(LerArquivo(ini), conteudo);
}

TEST(GravarPastaMonitorada, FalhaEmArquivoSomenteLeitura) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  EscreverArquivo(ini, "[IniSistema]\r\nPastaLeituraArquivo=C:\\antes\\\r\n");
  fs::permissions(ini, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (SistemaIgnoraSomenteLeitura(ini)) {
    GTEST_SKIP() << "this user can write read-only files here (Wine run as root)";
  }
  EXPECT_EQ(ErroAoGravar("C:\\nova\\", ini), FalhaAoGravar(ini));
  EXPECT_EQ(LerPastaMonitorada(ini), "C:\\antes\\");
}

TEST(Porta, VaziaSemArquivoOuChave) {
  const TempFolder pasta;
  EXPECT_EQ(LerPorta(pasta / "nao existe.ini"), "");
  const fs::path ini = pasta / "config.ini";
  EscreverArquivo(ini, "[IniSistema]\r\nPastaLeituraArquivo=C:\\Etiquetas\\\r\n");
  EXPECT_EQ(LerPorta(ini), "");
}

TEST(Porta, GuardaOQueOUsuarioEscreveuAoLadoDaPasta) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  GravarPastaMonitorada(std::string(kPastaUnicode), ini);
  // Whatever it means, even nothing: reading it is the printer target's business.
  const std::string valores[] = {
      "lpt2:",
      "COM1:9600,n,8,1,x",
      "[::1]:9100",
      "\\\\balcao\\Argox ç 日本",
      "\"Argox\" 100%!",
      "COM 1:9600,n,8,1",
      std::string(kMaximoCaracteresValor, 'A'),
  };
  for (const std::string& valor : valores) {
    GravarPorta(valor, ini);
    EXPECT_EQ(LerPorta(ini), valor);
    EXPECT_EQ(LerPastaMonitorada(ini), kPastaUnicode);
  }
  EXPECT_EQ(
      LinhasComTexto(LerArquivo(ini)),
      (std::vector<std::string>{"[IniSistema]", "PastaLeituraArquivo=" + std::string(kPastaUnicode),
                                "Porta=" + valores[std::size(valores) - 1]}));
}

TEST(Porta, UmaQuebraDeLinhaNaoEntraNoArquivo) {
  const TempFolder pasta;
  const fs::path ini = pasta / "config.ini";
  const std::string_view conteudo = "[IniSistema]\r\nPorta=LPT1:\r\n";
  EscreverArquivo(ini, conteudo);
  EXPECT_THROW(GravarPorta("Argox\r\nPastaLeituraArquivo=C:\\outra\\", ini), SettingsError);
  EXPECT_EQ(LerArquivo(ini), conteudo);
}

// The archive's switch and bounds: each key read on its own, a value that is not one the file
// allows keeps that key's default.
TEST(LimitesDoArquivo, CadaChaveLidaEValoresRuinsFicamNoPadrao) {
  TempFolder pasta;
  const fs::path ini = pasta.path() / "kalveroMonitorArgox.ini";
  const ArchiveLimits padrao;
  EXPECT_EQ(LerLimitesDoArquivo(ini), padrao);  // no file at all
  auto com = [](auto muda) {
    ArchiveLimits limites;
    muda(limites);
    return limites;
  };
  struct Caso {
    std::string linhas;
    ArchiveLimits esperado;
  };
  const Caso casos[] = {
      {"GuardarEtiquetas=0", com([](ArchiveLimits& l) { l.enabled = false; })},
      {"GuardarEtiquetas = Não ", com([](ArchiveLimits& l) { l.enabled = false; })},
      {"GuardarEtiquetas=nao", com([](ArchiveLimits& l) { l.enabled = false; })},
      {"GuardarEtiquetas=1", padrao},
      {"GuardarEtiquetas=SIM", padrao},
      {"GuardarEtiquetas=talvez", padrao},
      {"GuardarEtiquetasDias=30", com([](ArchiveLimits& l) { l.maxAge = std::chrono::days(30); })},
      {"GuardarEtiquetasQuantidade=5000", com([](ArchiveLimits& l) { l.maxEntries = 5000; })},
      {"GuardarEtiquetasMegabytes=200",
       com([](ArchiveLimits& l) { l.maxBytes = 200ull * 1024 * 1024; })},
      {"GuardarEtiquetas=0\r\nGuardarEtiquetasDias=7\r\nGuardarEtiquetasQuantidade=10\r\n"
       "GuardarEtiquetasMegabytes=1",
       {false, std::chrono::days(7), 10, 1024 * 1024}},
      // Nothing that is not a whole number from 1 up to a sane maximum.
      {"GuardarEtiquetasDias=0", padrao},
      {"GuardarEtiquetasDias=-5", padrao},
      {"GuardarEtiquetasDias=+5", padrao},
      {"GuardarEtiquetasDias=5 dias", padrao},
      {"GuardarEtiquetasDias=1e3", padrao},
      {"GuardarEtiquetasDias=", padrao},
      {"GuardarEtiquetasDias=36501", padrao},
      {"GuardarEtiquetasQuantidade=99999999999999999999999", padrao},
      {"GuardarEtiquetasMegabytes=1048577", padrao},
      {"GuardarEtiquetasMegabytes=0x10", padrao},
  };
  for (const Caso& caso : casos) {
    EscreverArquivo(ini,
                    "[IniSistema]\r\nPastaLeituraArquivo=C:\\Etiquetas\r\n" + caso.linhas + "\r\n");
    EXPECT_EQ(LerLimitesDoArquivo(ini), caso.esperado) << caso.linhas;
  }
}

}  // namespace
}  // namespace kalvero
