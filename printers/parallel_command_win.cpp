#include "printers/parallel_command_win.h"

#include <windows.h>

#include "support/utf16_win.h"

namespace kalvero {

namespace {

// Longer than any message of the copy command: what follows is not the copy's.
constexpr std::size_t kCopyMessageLimit = 200;

bool Blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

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

std::wstring PortDeviceName(std::wstring_view port) {
  if (!port.empty() && port.back() == L':') port.remove_suffix(1);
  return std::wstring(port);
}

std::string CopyMessage(std::string_view output, unsigned codePage) {
  if (output.empty()) return {};
  const int size =
      MultiByteToWideChar(codePage, 0, output.data(), static_cast<int>(output.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, output.data(), static_cast<int>(output.size()), text.data(),
                      size);
  std::wstring_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(L"\r\n");
    std::wstring_view line = rest.substr(0, end);
    rest = end == std::wstring_view::npos ? std::wstring_view{} : rest.substr(end + 1);
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    if (line.empty()) continue;
    std::wstring shown;
    for (wchar_t c : line) shown += c < L' ' ? L' ' : c;
    return Narrow(CutToLength(std::move(shown), kCopyMessageLimit));
  }
  return {};
}

std::string CopyFailureReason(std::wstring_view port, unsigned long exitCode, bool portExists,
                              std::string_view message) {
  const std::string name = Narrow(PortDeviceName(port));
  if (!portExists) return "a porta " + name + " não existe neste computador";
  const std::string code = "cmd.exe terminou com código " + std::to_string(exitCode);
  if (message.empty()) return code;
  return "a cópia para a porta " + name + " falhou: " + std::string(message) + " (" + code + ")";
}

}  // namespace kalvero
