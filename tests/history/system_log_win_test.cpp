// The Application event log: what the program writes there, and how a viewer words it from the
// program's own message table (resources/eventos.mc), loaded from the built program as Event
// Viewer loads the file its source names. Read back from the log itself where the system can
// (ReadEventLogW); Wine's is a stub that finds nothing, and eventlog_wine_test.sh reads Wine's
// event log where Wine keeps it, its debugging channel.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "history/system_log.h"
#include "support/utf16_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;

// One entry of each level, as the program writes them.
const SystemLogEvent kWritten[] = {
    {SystemLogLevel::Error, 1, "a impressora não respondeu", "erro", "LPT1:", 1234},
    {SystemLogLevel::Warning, 3, "a pasta monitorada não existe: C:\\Etiquetas\\", "problema", "",
     std::nullopt},
    {SystemLogLevel::Information, 4, "a pasta monitorada não existe: C:\\Etiquetas\\", "resolvido",
     "", std::nullopt},
};

fs::path BuiltProgram() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return (fs::path(self).parent_path() / KALVERO_PROGRAM_RELATIVE_PATH).lexically_normal();
}

// The message `id` of `module` with the insertion strings, as a viewer words an event.
std::string Worded(HMODULE module, DWORD id, const std::array<std::wstring, 4>& strings) {
  std::array<DWORD_PTR, 4> arguments{};
  for (std::size_t i = 0; i < strings.size(); ++i) {
    arguments[i] = reinterpret_cast<DWORD_PTR>(strings[i].c_str());
  }
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      module, id, 0, reinterpret_cast<wchar_t*>(&text), 0,
      reinterpret_cast<va_list*>(arguments.data()));
  if (length == 0) return {};
  std::string worded = Narrow(std::wstring_view(text, length));
  LocalFree(text);
  return worded;
}

TEST(EventLogTest, TheProgramsMessageTableWordsEveryEvent) {
  const fs::path program = BuiltProgram();
  ASSERT_TRUE(fs::exists(program)) << program;
  const HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << GetLastError();
  for (const SystemLogOutcome& goes : kSystemLogOutcomes) {
    const std::string word(OutcomeWord(goes.outcome));
    SCOPED_TRACE(word);
    const std::string worded =
        Worded(module, goes.id, {L"o motivo", Widen(word), L"LPT1:", L"1234"});
    ASSERT_FALSE(worded.empty()) << "no message " << goes.id << " in the program";
    EXPECT_NE(worded.find("o motivo"), std::string::npos) << worded;
    EXPECT_NE(worded.find("Resultado: " + word), std::string::npos) << worded;
    // A label's event names its printer and size; a problem's, neither.
    const bool label = goes.level == SystemLogLevel::Error;
    EXPECT_EQ(worded.find("Impressora: LPT1:") != std::string::npos, label) << worded;
    EXPECT_EQ(worded.find("Bytes: 1234") != std::string::npos, label) << worded;
  }
  // Nothing beyond the events the program writes.
  EXPECT_TRUE(Worded(module, 5, {L"", L"", L"", L""}).empty());
  FreeLibrary(module);
}

// The latest records of the Application log from `source`, newest first: their event numbers,
// types and first insertion strings. Nothing where the log cannot be read.
struct ReadRecord {
  DWORD id;
  WORD type;
  std::vector<std::string> strings;
};
std::vector<ReadRecord> LatestFrom(const char* source, std::size_t count) {
  std::vector<ReadRecord> found;
  const HANDLE log = OpenEventLogW(nullptr, L"Application");
  if (!log) return found;
  std::vector<BYTE> buffer(64 * 1024);
  DWORD read = 0, needed = 0;
  while (found.size() < count &&
         ReadEventLogW(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &read, &needed)) {
    for (DWORD at = 0; at < read && found.size() < count;) {
      const auto* record = reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + at);
      const auto* name = reinterpret_cast<const wchar_t*>(record + 1);
      if (Narrow(name) == source) {
        ReadRecord copy{record->EventID & 0xFFFF, record->EventType, {}};
        const auto* text = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) +
                                                            record->StringOffset);
        for (WORD i = 0; i < record->NumStrings; ++i) {
          copy.strings.push_back(Narrow(text));
          text += wcslen(text) + 1;
        }
        found.push_back(copy);
      }
      at += record->Length;
    }
  }
  CloseEventLog(log);
  return found;
}

TEST(EventLogTest, EachLevelIsWrittenWithItsTypeAndFields) {
  const std::shared_ptr<SystemLog> log = MakeSystemLog();
  for (const SystemLogEvent& event : kWritten) {
    EXPECT_FALSE(log->Write(event)) << event.outcome;
  }

  const std::vector<ReadRecord> read = LatestFrom(kSystemLogSource, std::size(kWritten));
  if (read.empty()) {
    GTEST_SKIP() << "the Application log cannot be read back here (Wine's ReadEventLogW is a "
                    "stub): eventlog_wine_test.sh reads what Wine's event log received";
  }
  ASSERT_EQ(read.size(), std::size(kWritten));
  const WORD types[] = {EVENTLOG_ERROR_TYPE, EVENTLOG_WARNING_TYPE, EVENTLOG_INFORMATION_TYPE};
  for (std::size_t i = 0; i < read.size(); ++i) {
    // Newest first.
    const SystemLogEvent& written = kWritten[std::size(kWritten) - 1 - i];
    SCOPED_TRACE(written.outcome);
    EXPECT_EQ(read[i].id, written.id);
    EXPECT_EQ(read[i].type, types[std::size(kWritten) - 1 - i]);
    const std::vector<std::string> strings = {written.text, written.outcome, written.printer,
                                              written.size ? std::to_string(*written.size) : "-"};
    EXPECT_EQ(read[i].strings, strings);
  }
}

}  // namespace
}  // namespace kalvero
