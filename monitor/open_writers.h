// Whether another program is still writing a label. A label read while its writer is half-way
// through reaches the printer cut short, so it is left for a later pass; the check stands beside
// the label job, apart from the printer, because it matters whatever the printer is.
#pragma once

#include <filesystem>
#include <system_error>

namespace kalvero {

class WriterCheck {
 public:
  virtual ~WriterCheck() = default;
  // True while any process (this one included) holds `file` open for writing.
  virtual bool IsOpenForWriting(const std::filesystem::path& file) = 0;
  // `folder` is the monitored folder from now on: a check that learns of writers by following
  // the folder's writes starts (or keeps) following it here, so that it knows what was written
  // before the pass that asks. Asked again at every pass; the same folder keeps what was seen.
  virtual void WatchFolder(const std::filesystem::path& folder) { (void)folder; }
};

// The system's check (open_writers_posix.cpp, open_writers_win.cpp).
WriterCheck& SystemWriterCheck();

// True when a label's rename failed because another program holds the file open (Windows refuses
// to rename a file opened without sharing deletion), as opposed to a folder the program may not
// write: the first passes by itself, the second needs the operator.
bool IsHeldByAnotherProgram(const std::error_code& renameError);

}  // namespace kalvero
