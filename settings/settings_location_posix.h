// Where the settings file lives on Linux: beside the executable for a portable copy, else in the
// user's configuration folder, where an installed program (in /usr/bin) can write.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvero {

// The settings file's name in the user's configuration folder.
inline constexpr std::string_view kNomeIniDoUsuario = "kalveroMonitorArgox.ini";

// The XDG base folders that the choice depends on.
struct UserFolders {
  std::filesystem::path configHome;  // $XDG_CONFIG_HOME; used only when absolute
  std::filesystem::path home;        // $HOME, else the user's home in the password database
};

// The current user's folders, from the environment.
UserFolders CurrentUserFolders();

// True when this user may create files in `folder`.
bool FolderWritable(const std::filesystem::path& folder);

// `besideExecutable` when that file exists or its folder is writable (a copy run from a folder
// of the user's: it keeps its settings with it); otherwise kNomeIniDoUsuario in the user's
// configuration folder ($XDG_CONFIG_HOME when absolute, else ~/.config).
std::filesystem::path ChooseIniLocation(
    const std::filesystem::path& besideExecutable, const UserFolders& folders,
    const std::function<bool(const std::filesystem::path&)>& folderWritable = FolderWritable);

// The folders that hold the machine's defaults for every user ($XDG_CONFIG_DIRS, most important
// first): the absolute entries of the colon-separated `xdgConfigDirs`, or /etc/xdg when it is
// null, empty or has no absolute entry (XDG base directory rules ignore relative ones).
std::vector<std::filesystem::path> SystemConfigFolders(const char* xdgConfigDirs);

// SystemConfigFolders of this process's $XDG_CONFIG_DIRS.
std::vector<std::filesystem::path> CurrentSystemConfigFolders();

// The value of `key` in `section` of the user's settings file `userIni`; when that is empty (no
// file, section or key, or an empty value), the value in kNomeIniDoUsuario of the first of
// `systemFolders` that has one, so an administrator can set up a machine for all its users while
// each user's own choice still wins. Files may be in UTF-8 or Windows-1252.
std::string ReadValueOrMachineDefault(const std::filesystem::path& userIni,
                                      const std::vector<std::filesystem::path>& systemFolders,
                                      std::string_view section, std::string_view key);

}  // namespace kalvero
