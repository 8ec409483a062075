// The command that hands a label file to the printer port through the Windows command shell.
#pragma once

#include <string>
#include <string_view>

namespace kalvero {

// The command interpreter, named without a folder.
inline constexpr std::wstring_view kCommandProgram = L"cmd.exe";
// The first parallel port, where the label printer is unless the settings name another.
inline constexpr std::wstring_view kPortDevice = L"LPT1:";

// `/C copy /B "<file>" LPT1:`: one binary copy (every byte unchanged, no end-of-file handling) to
// the port device, then the interpreter ends. The device is a port name ("LPT2:"), never free text.
std::wstring BuildCopyParameters(std::wstring_view file, std::wstring_view port = kPortDevice);

// The command shell expands %NAME% even inside double quotes (and !NAME! where delayed expansion
// is on), so a path holding either character could turn into another file or command.
bool IsSafeForCommandShell(std::wstring_view file);

// The port's device name without its colon, as the system's name space knows it: "LPT2".
std::wstring PortDeviceName(std::wstring_view port);

// The copy's own message from what it wrote (its console's code page, `codePage`): the first line
// that is not blank, cut to a sentence's length; empty when it wrote none.
std::string CopyMessage(std::string_view output, unsigned codePage);

// What a copy that ended with `exitCode` other than zero tells the user, naming the cause where it
// is known: the port is not there, or the copy's own message.
std::string CopyFailureReason(std::wstring_view port, unsigned long exitCode, bool portExists,
                              std::string_view message);

}  // namespace kalvero
