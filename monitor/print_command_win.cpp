#include "monitor/print_command_win.h"

namespace kalvero {

std::wstring BuildCopyParameters(std::wstring_view file, std::wstring_view port) {
  std::wstring parameters = L"/C copy /B \"";
  parameters += file;
  parameters += L"\" ";
  parameters += port;
  return parameters;
}

bool IsSafeForCommandShell(std::wstring_view file) {
  for (wchar_t c : file) {
    // Control characters cannot occur in a real path; a line break would end the command.
    if (c < L' ' || c == L'%' || c == L'!' || c == L'"') return false;
  }
  return true;
}

}  // namespace kalvero
