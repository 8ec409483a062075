// The settings file through the Windows profile functions, except that a file saved in UTF-8,
// which they would take for ANSI, is read with the portable reader.
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_platform.h"
#include "support/plain_file.h"
#include "support/utf16_win.h"

namespace kalvero {

extern const std::string_view kSeparadoresDePasta = "\\:";

namespace {

// Byte order marks. The profile functions know only the UTF-16 ones: a file that starts with the
// little-endian one is read and written in UTF-16. Every other file is in the ANSI code page to
// them, which cannot hold every folder name (the others are written as '?'), and a UTF-8 mark is
// three ANSI characters glued to the first line, hiding a section that starts there (Wine knows
// the UTF-8 mark; Windows does not).
constexpr std::string_view kMarcaUtf16 = "\xFF\xFE";
constexpr std::string_view kMarcaUtf16BigEndian = "\xFE\xFF";
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
// Bytes from this one on are not ASCII.
constexpr unsigned char kPrimeiroByteForaDoAscii = 0x80;

// Releases the profile functions' cached copy of one file (written to disk if changed) when the
// operation ends, whether it succeeded or not.
class DescargaDoPerfil {
 public:
  explicit DescargaDoPerfil(const std::wstring& arquivo) : arquivo_(arquivo) {}
  ~DescargaDoPerfil() { WritePrivateProfileStringW(nullptr, nullptr, nullptr, arquivo_.c_str()); }
  DescargaDoPerfil(const DescargaDoPerfil&) = delete;
  DescargaDoPerfil& operator=(const DescargaDoPerfil&) = delete;

 private:
  const std::wstring& arquivo_;
};

bool ForaDoCodigoAnsi(std::wstring_view texto) {
  BOOL perdeu = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, texto.data(), static_cast<int>(texto.size()),
                      nullptr, 0, nullptr, &perdeu);
  return perdeu != FALSE;
}

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> BytesDoArquivo(const std::filesystem::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  if (!entrada) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
  if (entrada.bad()) return std::nullopt;
  return bytes;
}

bool ComMarcaUtf16(std::string_view bytes) {
  return bytes.starts_with(kMarcaUtf16) || bytes.starts_with(kMarcaUtf16BigEndian);
}

// True for a file in UTF-8, which the profile functions would take for ANSI ("Expedição" would
// become "ExpediÃ§Ã£o"): one with the UTF-8 mark, or the way Notepad and most editors save it
// today, without a mark, in bytes that are valid UTF-8 and not all ASCII. Text really in the ANSI
// code page is almost never valid UTF-8 (an accented letter there is one byte from 0xC0 on, which
// UTF-8 requires to be followed by bytes 0x80-0xBF, mostly symbols in code page 1252), so such a
// file stays ANSI, as does a pure-ASCII one, which reads the same either way. The system's strict
// decoder decides validity: overlong forms, surrogates and cut sequences are not UTF-8.
bool EmUtf8(std::string_view bytes) {
  if (bytes.starts_with(kMarcaUtf8)) return true;
  if (ComMarcaUtf16(bytes)) return false;
  const bool soAscii = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < kPrimeiroByteForaDoAscii;
  });
  return !soAscii && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0) != 0;
}

// `valor` cut the way the profile functions cut it, to the kMaximoCaracteresValor UTF-16 units
// their buffer holds, without splitting a surrogate pair into an unreadable half.
std::string CortadoNoLimite(std::string_view valor) {
  std::wstring texto = Widen(valor);
  if (texto.size() > kMaximoCaracteresValor) {
    texto.resize(kMaximoCaracteresValor);
    if (IS_HIGH_SURROGATE(texto.back())) texto.pop_back();
  }
  return Narrow(texto);
}

std::wstring DoCodigoAnsi(std::string_view bytes) {
  std::wstring texto(bytes.size(), L'\0');
  texto.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), texto.data(),
                          static_cast<int>(texto.size()))));
  return texto;
}

// Makes sure the profile functions can store `valor` whole and keep the rest of the file's text.
// A missing or empty file starts as UTF-16. An ANSI file is turned into UTF-16 when `valor` has
// characters outside the ANSI code page; its text stays as the profile functions read it. A UTF-8
// file (EmUtf8) is always turned into UTF-16, decoded as UTF-8: left to them it would be
// rewritten through the ANSI code page, with `valor` stored in ANSI bytes among UTF-8 ones (the
// file then no longer reads as UTF-8 and its other accented text turns to "Ã§"), or its own text
// mangled under a multi-byte ANSI code page. A UTF-16 file, and reporting a failure, are left to
// them.
void PrepararParaUnicode(const std::filesystem::path& ini, std::wstring_view valor) {
  const std::optional<std::string> bytes = BytesDoArquivo(ini);
  if (!bytes) {
    std::error_code erro;
    if (std::filesystem::status(ini, erro).type() == std::filesystem::file_type::not_found) {
      ini::ReplaceContent(ini, kMarcaUtf16);
    }
    return;
  }
  if (ComMarcaUtf16(*bytes)) return;
  const bool utf8 = EmUtf8(*bytes);
  if (!utf8 && !bytes->empty() && !ForaDoCodigoAnsi(valor)) return;
  const DWORD atributos = GetFileAttributesW(ini.c_str());
  if (atributos == INVALID_FILE_ATTRIBUTES || (atributos & FILE_ATTRIBUTE_READONLY) != 0) return;

  std::string_view texto = *bytes;
  if (texto.starts_with(kMarcaUtf8)) texto.remove_prefix(kMarcaUtf8.size());
  const std::wstring unicode = utf8 ? Widen(texto) : DoCodigoAnsi(texto);
  std::string utf16(kMarcaUtf16);
  for (const wchar_t unidade : unicode) {
    utf16 += static_cast<char>(unidade & 0xFF);
    utf16 += static_cast<char>((unidade >> 8) & 0xFF);
  }
  ini::ReplaceContent(ini, utf16);
}

}  // namespace

namespace settings_platform {

std::filesystem::path LocalDoIni(const std::filesystem::path& aoLadoDoExecutavel) {
  return aoLadoDoExecutavel;
}

std::string LerValor(const std::filesystem::path& ini, std::string_view section,
                     std::string_view key) {
  // A UTF-8 file is read here, so that its value reads as written. Every other file (UTF-16,
  // ANSI, unreadable) goes to the profile functions, as it always has.
  if (const std::optional<std::string> bytes = BytesDoArquivo(ini); bytes && EmUtf8(*bytes)) {
    return CortadoNoLimite(ini::FindValue(*bytes, section, key).value_or(std::string()));
  }
  const std::wstring arquivo = ini.wstring();
  const DescargaDoPerfil descarga(arquivo);
  std::wstring valor(kTamanhoBufferValor, L'\0');
  const DWORD tamanho =
      GetPrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), L"", valor.data(),
                               static_cast<DWORD>(valor.size()), arquivo.c_str());
  valor.resize(tamanho);
  return Narrow(valor);
}

bool GravarValor(const std::filesystem::path& ini, std::string_view section, std::string_view key,
                 std::string_view value) {
  const std::wstring arquivo = ini.wstring();
  const DescargaDoPerfil descarga(arquivo);
  // The profile functions write through a symbolic link or a junction at the name into whatever
  // it leads to: the link is first replaced by a file of its own with the text read through it
  // (reading follows it, as the profile functions always have).
  std::error_code erro;
  PlainFile::Open(ini, PlainFile::Access::Read, erro);
  if (erro == PlainFileError::Link &&
      !ini::ReplaceContent(ini, BytesDoArquivo(ini).value_or(std::string()))) {
    return false;
  }
  const std::wstring valor = Widen(value);
  PrepararParaUnicode(ini, valor);
  return WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), valor.c_str(),
                                    arquivo.c_str()) != FALSE;
}

}  // namespace settings_platform
}  // namespace kalvero
