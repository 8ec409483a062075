// kalveroVerEtiqueta on Linux: the arguments and the output are UTF-8 already.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "labeltool/label_tool.h"

namespace {

class StdioConsole final : public kalvero::labeltool::ToolConsole {
 public:
  void Out(std::string_view utf8) override { std::fwrite(utf8.data(), 1, utf8.size(), stdout); }
  void Err(std::string_view utf8) override { std::fwrite(utf8.data(), 1, utf8.size(), stderr); }
};

}  // namespace

int main(int argc, char** argv) {
  StdioConsole console;
  try {
    return kalvero::labeltool::RunLabelTool(std::vector<std::string>(argv + 1, argv + argc),
                                            console);
  } catch (const std::exception& error) {
    console.Err(std::string(kalvero::labeltool::kToolName) + ": falha interna: " + error.what() +
                "\n");
    return kalvero::labeltool::kExitProblems;
  }
}
