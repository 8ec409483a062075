// The settings file through the Windows profile functions.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_platform.h"
#include "support/utf16_win.h"

namespace kalvero {

extern const std::string_view kSeparadoresDePasta = "\\:";

namespace {

// Byte order marks. A profile file that starts with the UTF-16 little-endian one is read and
// written in UTF-16 by the profile functions; one without a mark is in the ANSI code page, which
// cannot hold every folder name (the others are written as '?').
constexpr std::string_view kMarcaUtf16 = "\xFF\xFE";
constexpr std::string_view kMarcaUtf16BigEndian = "\xFE\xFF";
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";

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

// Makes sure the profile functions can store `valor` whole. A missing or empty file starts as
// UTF-16. An ANSI file (no byte order mark) is turned into UTF-16 when `valor` has characters
// outside the ANSI code page; its text stays as the profile functions read it. Anything else is
// left to them, and so is reporting a failure.
void PrepararParaUnicode(const std::filesystem::path& ini, std::wstring_view valor) {
  std::ifstream entrada(ini, std::ios::binary);
  if (!entrada) {
    std::error_code erro;
    if (std::filesystem::status(ini, erro).type() == std::filesystem::file_type::not_found) {
      ini::ReplaceContent(ini, kMarcaUtf16);
    }
    return;
  }
  const std::string bytes{std::istreambuf_iterator<char>(entrada),
                          std::istreambuf_iterator<char>()};
  entrada.close();
  if (bytes.starts_with(kMarcaUtf16) || bytes.starts_with(kMarcaUtf16BigEndian) ||
      bytes.starts_with(kMarcaUtf8)) {
    return;
  }
  if (!bytes.empty() && !ForaDoCodigoAnsi(valor)) return;
  const DWORD atributos = GetFileAttributesW(ini.c_str());
  if (atributos == INVALID_FILE_ATTRIBUTES || (atributos & FILE_ATTRIBUTE_READONLY) != 0) return;

  std::wstring texto(bytes.size(), L'\0');
  texto.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), texto.data(),
                          static_cast<int>(texto.size()))));
  std::string utf16(kMarcaUtf16);
  for (const wchar_t unidade : texto) {
    utf16 += static_cast<char>(unidade & 0xFF);
    utf16 += static_cast<char>((unidade >> 8) & 0xFF);
  }
  ini::ReplaceContent(ini, utf16);
}

}  // namespace

namespace settings_platform {

std::string LerValor(const std::filesystem::path& ini, std::string_view section,
                     std::string_view key) {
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
  const std::wstring valor = Widen(value);
  PrepararParaUnicode(ini, valor);
  return WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), valor.c_str(),
                                    arquivo.c_str()) != FALSE;
}

}  // namespace settings_platform
}  // namespace kalvero
