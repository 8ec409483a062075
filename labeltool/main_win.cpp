// kalveroVerEtiqueta on Windows: the arguments come from the wide command line, and the output
// goes to a console as UTF-16 (WriteConsoleW shows every character whatever the console's code
// page) and to a file or a pipe as UTF-8.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "labeltool/label_tool.h"
#include "support/utf16_win.h"

namespace {

class WindowsConsole final : public kalvero::labeltool::ToolConsole {
 public:
  void Out(std::string_view utf8) override { Write(GetStdHandle(STD_OUTPUT_HANDLE), utf8); }
  void Err(std::string_view utf8) override { Write(GetStdHandle(STD_ERROR_HANDLE), utf8); }

 private:
  static void Write(HANDLE stream, std::string_view utf8) {
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE || utf8.empty()) return;
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
      const std::wstring text = kalvero::Widen(utf8);
      DWORD written = 0;
      WriteConsoleW(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      return;
    }
    DWORD written = 0;
    WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  WindowsConsole console;
  try {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(kalvero::Narrow(argv[i]));
    return kalvero::labeltool::RunLabelTool(arguments, console);
  } catch (const std::exception& error) {
    console.Err(std::string(kalvero::labeltool::kToolName) + ": falha interna: " + error.what() +
                "\n");
    return kalvero::labeltool::kExitProblems;
  }
}
