// The settings file where there are no profile functions: the INI reader and writer of
// ini_file.h on a UTF-8 file (or a Windows-1252 one copied from a Windows desk), beside the
// executable or in the user's configuration folder, with the machine's defaults for every user
// behind it.
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_location_posix.h"
#include "settings/settings_platform.h"

namespace kalvero {

extern const std::string_view kSeparadoresDePasta = "/";

namespace {
constexpr char kVariavelConfig[] = "XDG_CONFIG_HOME";
constexpr char kVariavelHome[] = "HOME";
// The configuration folder inside the home when $XDG_CONFIG_HOME is not set (XDG base directory
// rules).
constexpr char kPastaConfigPadrao[] = ".config";
constexpr char kVariavelPastasDoSistema[] = "XDG_CONFIG_DIRS";
// The machine's configuration folder when $XDG_CONFIG_DIRS is not set (XDG base directory rules).
constexpr char kPastaDoSistemaPadrao[] = "/etc/xdg";
constexpr char kSeparadorDeCaminhos = ':';
// Room for the password entry when the system does not suggest a size.
constexpr std::size_t kTamanhoEntradaSenha = 16384;

std::filesystem::path PastaPessoalDoUsuario() {
  if (const char* home = std::getenv(kVariavelHome); home && *home) return home;
  const long sugerido = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(sugerido > 0 ? static_cast<std::size_t>(sugerido)
                                        : kTamanhoEntradaSenha);
  passwd entrada{};
  passwd* achada = nullptr;
  if (getpwuid_r(geteuid(), &entrada, buffer.data(), buffer.size(), &achada) != 0 || !achada) {
    return {};
  }
  return achada->pw_dir;
}
}  // namespace

UserFolders CurrentUserFolders() {
  UserFolders folders;
  if (const char* config = std::getenv(kVariavelConfig)) folders.configHome = config;
  folders.home = PastaPessoalDoUsuario();
  return folders;
}

bool FolderWritable(const std::filesystem::path& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::filesystem::path ChooseIniLocation(
    const std::filesystem::path& besideExecutable, const UserFolders& folders,
    const std::function<bool(const std::filesystem::path&)>& folderWritable) {
  std::error_code erro;
  if (std::filesystem::exists(besideExecutable, erro) ||
      folderWritable(besideExecutable.parent_path())) {
    return besideExecutable;
  }
  const std::filesystem::path config =
      folders.configHome.is_absolute() ? folders.configHome : folders.home / kPastaConfigPadrao;
  return config / kNomeIniDoUsuario;
}

std::vector<std::filesystem::path> SystemConfigFolders(const char* xdgConfigDirs) {
  std::vector<std::filesystem::path> pastas;
  std::string_view lista = xdgConfigDirs ? xdgConfigDirs : "";
  while (!lista.empty()) {
    const auto fim = lista.find(kSeparadorDeCaminhos);
    const std::filesystem::path pasta(std::string(lista.substr(0, fim)));
    if (pasta.is_absolute()) pastas.push_back(pasta);
    lista = fim == std::string_view::npos ? std::string_view() : lista.substr(fim + 1);
  }
  if (pastas.empty()) pastas.emplace_back(kPastaDoSistemaPadrao);
  return pastas;
}

std::vector<std::filesystem::path> CurrentSystemConfigFolders() {
  return SystemConfigFolders(std::getenv(kVariavelPastasDoSistema));
}

std::string ReadValueOrMachineDefault(const std::filesystem::path& userIni,
                                      const std::vector<std::filesystem::path>& systemFolders,
                                      std::string_view section, std::string_view key) {
  std::string valor = ini::ReadValue(userIni, section, key, kMaximoCaracteresValor,
                                     ini::FileEncoding::kUtf8OrWindows1252);
  for (auto pasta = systemFolders.begin(); valor.empty() && pasta != systemFolders.end(); ++pasta) {
    valor = ini::ReadValue(*pasta / kNomeIniDoUsuario, section, key, kMaximoCaracteresValor,
                           ini::FileEncoding::kUtf8OrWindows1252);
  }
  return valor;
}

namespace settings_platform {

std::filesystem::path LocalDoIni(const std::filesystem::path& aoLadoDoExecutavel) {
  return ChooseIniLocation(aoLadoDoExecutavel, CurrentUserFolders());
}

std::string LerValor(const std::filesystem::path& ini, std::string_view section,
                     std::string_view key) {
  return ReadValueOrMachineDefault(ini, CurrentSystemConfigFolders(), section, key);
}

bool GravarValor(const std::filesystem::path& ini, std::string_view section, std::string_view key,
                 std::string_view value) {
  return ini::WriteValue(ini, section, key, value, ini::FileEncoding::kUtf8OrWindows1252);
}

}  // namespace settings_platform
}  // namespace kalvero
