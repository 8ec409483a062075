// kalveroVerEtiqueta: a label job's picture and contents, made offline, for IT and for checking a
// label before it goes to a desk. Portable: the entry point of each system turns its command line
// into UTF-8 arguments and gives the tool its console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalvero::labeltool {

// The exit codes scripts test (said in --help and the docs).
enum ExitCode : int {
  kExitOk = 0,                 // read and drawn without problems
  kExitNotALabel = 1,          // the file is in no label language
  kExitUsage = 2,              // the command line is wrong
  kExitUnreadable = 3,         // the file could not be read
  kExitProblems = 4,           // drawn, with problems (listed)
  kExitPictureNotWritten = 5,  // a picture could not be written
};

inline constexpr std::string_view kToolName = "kalveroVerEtiqueta";

// Where the tool writes: UTF-8 texts, the report to Out, what went wrong to Err.
class ToolConsole {
 public:
  virtual ~ToolConsole() = default;
  virtual void Out(std::string_view utf8) = 0;
  virtual void Err(std::string_view utf8) = 0;
};

// The arguments without the program's name, in UTF-8.
int RunLabelTool(const std::vector<std::string>& arguments, ToolConsole& console);

}  // namespace kalvero::labeltool
