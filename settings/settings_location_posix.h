// Where the settings file lives on Linux: beside the executable for a portable copy, else in the
// user's configuration folder, where an installed program (in /usr/bin) can write.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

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

}  // namespace kalvero
