// Writers of a label on Windows: a share-read open is refused while another program holds the
// file open for writing.
#include <windows.h>

#include "monitor/open_writers.h"
#include "support/handle_win.h"

namespace kalvero {

namespace {

class SharingWriterCheck final : public WriterCheck {
 public:
  bool IsOpenForWriting(const std::filesystem::path& file) override {
    // Sharing read access only: refused while any other program holds the file open for writing.
    FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !handle && GetLastError() == ERROR_SHARING_VIOLATION;
  }
};

}  // namespace

WriterCheck& SystemWriterCheck() {
  static SharingWriterCheck check;
  return check;
}

bool IsHeldByAnotherProgram(const std::error_code& renameError) {
  // Where the library passes the system's code on, a sharing violation may also compare equal to
  // "permission denied"; it is told apart here. (Where it passes only a generic meaning, a sharing
  // violation is not "permission denied" to begin with.)
  if (renameError.category() != std::system_category()) return false;
  const int code = renameError.value();
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

}  // namespace kalvero
