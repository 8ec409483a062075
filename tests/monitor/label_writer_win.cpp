// label_writer.exe FOLDER COUNT
// Stands in for the program that writes the labels, at its most impatient: it writes label 1,
// and each next label the instant the usual name is free again, retrying in a tight loop. Label
// k holds WriterLabelText(k). Exits 0 once every label was written, 1 on bad arguments,
// 2 when a write failed.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "label_writer.h"

namespace {

constexpr wchar_t kLabelName[] = L"Etiqueta_OS214Plus.txt";

bool WriteLabel(const std::wstring& path, const std::string& text) {
  for (;;) {
    // CREATE_NEW: never over a label that was not taken yet.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
          error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
        return false;
      }
      continue;
    }
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 1;
  const std::wstring path = std::wstring(argv[1]) + L"\\" + kLabelName;
  const int count = _wtoi(argv[2]);
  for (int k = 1; k <= count; ++k) {
    if (!WriteLabel(path, kalvero::testing::WriterLabelText(k))) return 2;
  }
  return 0;
}
