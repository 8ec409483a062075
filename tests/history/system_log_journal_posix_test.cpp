// The journal takes what the program writes there, read back with journalctl as IT would: the
// text, the priority of each level, the identifier and the program's own fields. Run by
// journal_test.sh, which gives it a journal of its own where the machine has none; without one it
// is skipped, with the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/system_log.h"

namespace kalvero {
namespace {

constexpr char kJournalSocket[] = "/run/systemd/journal/socket";
using Fields = std::map<std::string, std::string>;

// What a command prints on its standard output (its standard error goes to the test's).
std::optional<std::string> Output(const std::string& command) {
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    output.append(buffer, n);
  }
  return output;
}

// journalctl's export format: one FIELD=value line per field, a blank line after each entry; a
// value holding a line end is the field's name on its line, then its length (64 bits, little
// endian) and the bytes.
std::vector<Fields> ParseExport(const std::string& text) {
  std::vector<Fields> entries(1);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) {
      entries.emplace_back();
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      entries.back()[line.substr(0, equals)] = line.substr(equals + 1);
      continue;
    }
    if (at + 8 > text.size()) break;
    std::uint64_t length = 0;
    for (int i = 7; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(text[at + i]);
    at += 8;
    entries.back()[line] = text.substr(at, length);
    at += length + 1;
  }
  std::erase_if(entries, [](const Fields& fields) { return fields.empty(); });
  return entries;
}

TEST(JournalTest, EachLevelIsReadBackWithItsPriorityAndFields) {
  std::error_code ignored;
  if (!std::filesystem::exists(kJournalSocket, ignored)) {
    GTEST_SKIP() << "no journal on this machine (nothing at " << kJournalSocket
                 << "): journal_test.sh starts one of its own where it runs as root";
  }
  if (!Output("journalctl --version >/dev/null 2>&1 && echo yes").value_or("").starts_with("yes")) {
    GTEST_SKIP() << "journalctl cannot be run here";
  }

  const std::shared_ptr<SystemLog> journal = MakeSystemLog();
  const std::vector<SystemLogEvent> written = {
      {SystemLogLevel::Error, 1, "a impressora não respondeu\nem 5 minutos", "erro", "/dev/usb/lp0",
       1234},
      {SystemLogLevel::Warning, 3, "a pasta monitorada não existe: /srv/etiquetas/", "problema", "",
       std::nullopt},
      {SystemLogLevel::Information, 4, "a pasta monitorada não existe: /srv/etiquetas/",
       "resolvido", "", std::nullopt},
  };
  for (const SystemLogEvent& event : written) EXPECT_FALSE(journal->Write(event));

  // Returns once the journal has stored what was sent before it.
  ASSERT_TRUE(Output("journalctl --sync"));
  const std::optional<std::string> exported =
      Output("journalctl --no-pager -o export _PID=" + std::to_string(getpid()) +
             " SYSLOG_IDENTIFIER=" + kSystemLogSource);
  ASSERT_TRUE(exported);
  const std::vector<Fields> read = ParseExport(*exported);
  ASSERT_EQ(read.size(), written.size()) << *exported;

  const char* const priorities[] = {"3", "4", "6"};
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(written[i].outcome);
    Fields fields = read[i];
    EXPECT_EQ(fields["MESSAGE"], written[i].text);
    EXPECT_EQ(fields["PRIORITY"], priorities[i]);
    EXPECT_EQ(fields["SYSLOG_IDENTIFIER"], "kalveroMonitorArgox");
    EXPECT_EQ(fields["KALVERO_OUTCOME"], written[i].outcome);
    EXPECT_EQ(fields["KALVERO_REASON"], written[i].text);
    // A problem names no printer and no label.
    EXPECT_EQ(fields.contains("KALVERO_PRINTER"), !written[i].printer.empty());
    if (!written[i].printer.empty()) EXPECT_EQ(fields["KALVERO_PRINTER"], written[i].printer);
    EXPECT_EQ(fields.contains("KALVERO_SIZE"), written[i].size.has_value());
    if (written[i].size) EXPECT_EQ(fields["KALVERO_SIZE"], std::to_string(*written[i].size));
    // The program's own lines are no business of IT's.
    EXPECT_FALSE(fields.contains("CODE_FILE"));
  }
}

}  // namespace
}  // namespace kalvero
