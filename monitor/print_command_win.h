// The command that hands a label file to the printer port through the Windows command shell.
#pragma once

#include <string>
#include <string_view>

namespace kalvero {

// The command interpreter, named without a folder, started with the shell verb below.
inline constexpr std::wstring_view kCommandProgram = L"cmd.exe";
inline constexpr std::wstring_view kShellVerb = L"open";
// The first parallel port, where the label printer is unless the settings name another.
inline constexpr std::wstring_view kPortDevice = L"LPT1:";

// `/C copy /B "<file>" LPT1:`: one binary copy (every byte unchanged, no end-of-file handling) to
// the port device, then the interpreter ends. The device is a port name ("LPT2:"), never free text.
std::wstring BuildCopyParameters(std::wstring_view file, std::wstring_view port = kPortDevice);

// The command shell expands %NAME% even inside double quotes (and !NAME! where delayed expansion
// is on), so a path holding either character could turn into another file or command.
bool IsSafeForCommandShell(std::wstring_view file);

}  // namespace kalvero
