// The settings file: an INI file beside the executable, named after it, that remembers the
// monitored folder between runs. Every call opens, uses and releases the file; nothing stays open.
// Texts are UTF-8.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "archive/archive_limits.h"
#include "support/executable.h"

namespace kalvero {

// Raised when the settings file cannot be written. what() is a Portuguese sentence for the
// operator that names the settings file's full path and says what to check.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the monitored folder is stored.
inline constexpr std::string_view kSecaoIni = "IniSistema";
inline constexpr std::string_view kChavePastaLeitura = "PastaLeituraArquivo";
// Where the labels go (see printers/target.h), in the same section.
inline constexpr std::string_view kChavePorta = "Porta";

// How much of the labels' archive is kept, in the same section. "GuardarEtiquetas" switches it
// on (1, sim) or off (0, não); the bounds are whole numbers: days, labels, megabytes.
inline constexpr std::string_view kChaveGuardarEtiquetas = "GuardarEtiquetas";
inline constexpr std::string_view kChaveGuardarEtiquetasDias = "GuardarEtiquetasDias";
inline constexpr std::string_view kChaveGuardarEtiquetasQuantidade = "GuardarEtiquetasQuantidade";
inline constexpr std::string_view kChaveGuardarEtiquetasMegabytes = "GuardarEtiquetasMegabytes";

// A value is read through a buffer of this many characters, the terminating null included, so at
// most one character less comes back (UTF-16 units on Windows, Unicode code points elsewhere).
inline constexpr std::size_t kTamanhoBufferValor = 2048;
inline constexpr std::size_t kMaximoCaracteresValor = kTamanhoBufferValor - 1;

// The characters that end the folder part of a path on this platform: "\" and the drive colon
// on Windows, "/" elsewhere.
extern const std::string_view kSeparadoresDePasta;

// The settings file's path for an executable path: the file name (after the last separator) with
// its extension, from the last '.' on, replaced by ".ini" (appended when the name has no '.'),
// behind the unchanged folder part.
std::string IniNameFor(std::string_view exePath);

// The settings file of the running executable: IniNameFor(CaminhoDoExecutavel()), the file
// beside the executable. On Linux, when that file does not exist and its folder is not writable
// (an installed program), kalveroMonitorArgox.ini in the user's configuration folder instead
// (settings_location_posix.h). Without `ini`, the functions below use this file.
std::filesystem::path NomeArquivoIni();

// The folder of NomeArquivoIni(): the program's log is kept beside its settings.
std::filesystem::path PastaDoArquivoIni();

// The stored monitored folder, at most kMaximoCaracteresValor characters; empty when the file, the
// section or the key is missing or the file cannot be read. On Linux a file that is not UTF-8 is
// read as Windows-1252, and a missing or empty value falls back to the machine's defaults for
// every user (settings_location_posix.h).
std::string LerPastaMonitorada();
std::string LerPastaMonitorada(const std::filesystem::path& ini);

// Stores `folder` as the monitored folder, leaving everything else in the file as it was and
// creating the section, the key or the file as needed. A relative `ini` is taken from the current
// folder. Throws SettingsError when the file cannot be written, and also, without touching the
// file, when `folder` holds a line break or a null, which the file could not keep as one value.
// Without `ini` the file is NomeArquivoIni(), whose folder is created when missing, and whose
// std::system_error passes through.
void GravarPastaMonitorada(const std::string& folder);
void GravarPastaMonitorada(const std::string& folder, const std::filesystem::path& ini);

// The stored "Porta" exactly as the user wrote it (its meaning is the printer target's business),
// at most kMaximoCaracteresValor characters; empty when the file, the section or the key is
// missing or the file cannot be read.
std::string LerPorta();
std::string LerPorta(const std::filesystem::path& ini);

// Stores `porta` as written, like GravarPastaMonitorada: everything else in the file stays, and
// SettingsError is raised when the file cannot be written or the text holds a line break or a
// null.
void GravarPorta(const std::string& porta);
void GravarPorta(const std::string& porta, const std::filesystem::path& ini);

// The archive's switch and bounds from the settings file; each key that is missing, or whose
// value is not one the file's comment above allows (a word, zero, a negative or absurdly large
// number), keeps the program's default (ArchiveLimits{}).
ArchiveLimits LerLimitesDoArquivo();
ArchiveLimits LerLimitesDoArquivo(const std::filesystem::path& ini);

}  // namespace kalvero
