// Labels through every kind of printer "Porta" can name, under Wine: a Windows printer defined in
// the prefix's registry whose port is a pipe to a file, a network printer listening on 127.0.0.1,
// the captured LPT1; every failure filed into "Erro" with its reason. (Serial ports need a
// restarted prefix and live in serial_win_test.cpp.)
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <optional>
#include <stop_token>

#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "printers/catalog_win.h"
#include "printers/factory.h"
#include "printers/target.h"
#include "support/utf16_win.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/loopback_listener.h"
#include "tests/doubles/print_result.h"
#include "tests/doubles/registry_printer_win.h"
#include "tests/doubles/win_port.h"
#include "tests/temp_folder.h"
#include "win/event_loop_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackListener;
using testing::ReadFile;
using testing::RegistryPrinter;
using testing::UnixPath;
using testing::WriteFile;

constexpr std::chrono::milliseconds kShortPause{10};
constexpr std::chrono::seconds kShortTimeout{1};
// Well before the slow printer's port delivers: the label is given up while the job still runs.
constexpr std::chrono::milliseconds kShortStopAnswer{500};
constexpr char kPrinter[] = "kalvero Argox Teste";
constexpr char kFailingPrinter[] = "kalvero Argox Falha";
constexpr char kSlowPrinter[] = "kalvero Argox Lenta";
constexpr char kOfflinePrinter[] = "kalvero Argox Offline";
// How long the slow printer's port takes to deliver, during EndDocPrinter.
constexpr int kSlowPortSeconds = 4;

std::string EveryByteValue() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "^XA\r\n\x1a\r\nline\n\r\x1a" + bytes;
}

// What became of the label of the last pass, for the reasons.
class LastLabel final : public PassObserver {
 public:
  void PassFinished(const PassState& state) override {
    result = state.label ? state.label->result : DispatchResult{};
  }
  DispatchResult result;
};

class PrintersWinTest : public ::testing::Test {
 protected:
  // One pass with `bytes` as the label, through the printer `porta` names: where the label was
  // filed ("Impressos", "Erro", or "" when it stayed), and the dispatch's answer. One label job
  // for the whole test, as in the program, with the limits the test set before its first pass.
  std::string Print(std::string_view porta, const std::string& bytes, PrinterOptions options = {}) {
    // The printer "Porta" names, given to the pass as the program's monitor does: a job given up
    // keeps it while the next pass has another.
    const PassRequest request{
        TextFromPath(temp.path()), MakeDispatcher(porta, std::move(options)), {}};
    if (!job) {
      job.emplace(status, SystemProcessTable(), SystemWriterCheck(), limits);
      job->SetPassObserver(&last);
    }
    WriteFile(Label(), bytes);
    job->MonitorarPasta(request);
    result = last.result;
    for (const char* folder : {"Impressos", "Erro"}) {
      const fs::path filed = temp.path() / folder / std::string(kLabelFileName);
      if (fs::exists(filed)) {
        EXPECT_EQ(ReadFile(filed), bytes) << "filed label changed";
        fs::remove(filed);
        return folder;
      }
    }
    return "";
  }
  fs::path Label() const { return temp.path() / std::string(kLabelFileName); }

  testing::EventLog log;
  testing::FakeView view{log};
  EventLoop ui;
  LoopPassSide passSide{ui, {}};
  StatusIndicator status{view, passSide, kShortPause};
  testing::TempFolder temp;
  DispatchLimits limits;
  LastLabel last;
  std::optional<LabelJob> job;
  DispatchResult result;
};

// --- Windows printers through the spooler ---

class SpoolerWinTest : public PrintersWinTest {
 protected:
  void SetUp() override {
    const auto unixFolder = UnixPath(temp.path());
    if (!unixFolder) GTEST_SKIP() << "needs Wine: the test printers' ports are Unix commands";
    output = temp.path() / "printer.out";
    slowOutput = temp.path() / "slow.out";
    printer.emplace(kPrinter, "|cat > '" + *unixFolder + "/printer.out'");
    failing.emplace(kFailingPrinter, "|cat > /dev/null; exit 3");
    slow.emplace(kSlowPrinter, "|sleep " + std::to_string(kSlowPortSeconds) + "; cat > '" +
                                   *unixFolder + "/slow.out'");
    // Set to work offline in its queue window: Windows would keep its jobs for later.
    offline.emplace(kOfflinePrinter, "|cat > '" + *unixFolder + "/offline.out'",
                    PRINTER_ATTRIBUTE_WORK_OFFLINE);
    ASSERT_TRUE(printer->ok() && failing->ok() && slow->ok() && offline->ok());
  }

  fs::path output;
  fs::path slowOutput;
  std::optional<RegistryPrinter> printer;
  std::optional<RegistryPrinter> failing;
  std::optional<RegistryPrinter> slow;
  std::optional<RegistryPrinter> offline;
};

TEST_F(SpoolerWinTest, EveryByteReachesThePrinterUnchanged) {
  const std::string bytes = EveryByteValue();

  EXPECT_EQ(Print(kPrinter, bytes), "Impressos");
  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Printed, ""}));
  EXPECT_EQ(ReadFile(output), bytes);
}

TEST_F(SpoolerWinTest, FailuresAreFiledIntoErroWithTheirReason) {
  const struct {
    std::string porta;
    DispatchResult result;
  } cases[] = {
      {"kalvero Nao Existe",
       {DispatchOutcome::NotStarted, "a impressora \"kalvero Nao Existe\" não existe"}},
      {"kalvero \"Argox\" 100%",
       {DispatchOutcome::NotStarted, "a impressora \"kalvero \"Argox\" 100%\" não existe"}},
      {kFailingPrinter,
       {DispatchOutcome::Failed,
        "a impressora \"kalvero Argox Falha\" não concluiu o trabalho (erro 6)"}},
      {kOfflinePrinter,
       {DispatchOutcome::NotStarted,
        "a impressora \"kalvero Argox Offline\" está configurada para usar offline"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Print(c.porta, "label"), "Erro") << c.porta;
    EXPECT_EQ(result, c.result);
  }
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(temp.path() / "offline.out"));
}

// Wine delivers inside EndDocPrinter, where nothing can cancel the job: the label is given up
// saying it may still print, and the next one waits for the printer rather than go to "Erro".
TEST_F(SpoolerWinTest, AJobPastItsDeadlineHoldsBackTheNextUntilItEnds) {
  limits.copyTimeout = kShortTimeout;
  limits.stopAnswer = kShortStopAnswer;

  EXPECT_EQ(Print(kSlowPrinter, "first"), "Erro");
  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Failed,
                                    "a impressora \"kalvero Argox Lenta\" não respondeu em 1 s; o "
                                    "trabalho não pôde ser cancelado e a etiqueta ainda pode sair "
                                    "na impressora"}));

  // Still in the spooler: the next label, to any printer, waits at its usual name.
  EXPECT_EQ(Print(kPrinter, "second"), "");
  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Deferred,
                                    "a impressora ainda está com o trabalho anterior"}));
  EXPECT_EQ(ReadFile(Label()), "second");
  EXPECT_FALSE(fs::exists(output));

  const ULONGLONG giveUp = GetTickCount64() + (kSlowPortSeconds + 10) * 1000;
  while (job->PrinterBusy() && GetTickCount64() < giveUp) Sleep(50);
  ASSERT_FALSE(job->PrinterBusy());
  EXPECT_EQ(ReadFile(slowOutput), "first");
  // The label that waited goes through at the next pass.
  EXPECT_EQ(Print(kPrinter, "second"), "Impressos");
  EXPECT_EQ(ReadFile(output), "second");
}

TEST_F(SpoolerWinTest, TheCatalogListsThePrintersAndPorts) {
  const std::vector<PrinterChoice> choices = WindowsPrinterCatalog().Available();
  const auto offered = [&](const std::string& target) {
    return std::find_if(choices.begin(), choices.end(),
                        [&](const PrinterChoice& choice) { return choice.target == target; });
  };
  // The default first, whether or not the system lists the port.
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices.front(), (PrinterChoice{"LPT1:", "porta paralela LPT1"}));
  for (const char* name : {kPrinter, kFailingPrinter, kSlowPrinter}) {
    const auto found = offered(name);
    ASSERT_NE(found, choices.end()) << name;
    EXPECT_EQ(found->description, "impressora do Windows \"" + std::string(name) + "\"");
  }
  // A printer set to work offline would keep a label in its queue: the list says so.
  const auto offline = offered(kOfflinePrinter);
  ASSERT_NE(offline, choices.end());
  EXPECT_EQ(offline->description,
            "impressora do Windows \"" + std::string(kOfflinePrinter) + "\" (offline)");
  // Every choice, stored as it is, names that same printer again.
  for (const PrinterChoice& choice : choices) {
    const ParsedPorta parsed = ParsePorta(choice.target);
    ASSERT_TRUE(parsed.target) << choice.target << ": " << parsed.error;
    EXPECT_EQ(PortaText(*parsed.target), choice.target);
  }
}

// --- Network printers ---

TEST_F(PrintersWinTest, EveryByteReachesANetworkPrinterUnchanged) {
  LoopbackListener printer(LoopbackListener::kIpv4, LoopbackListener::Mode::ReadAll);
  ASSERT_TRUE(printer.ok());
  const std::string bytes = EveryByteValue();

  EXPECT_EQ(Print("127.0.0.1:" + std::to_string(printer.port()), bytes), "Impressos");
  EXPECT_EQ(printer.Received(), bytes);
}

TEST_F(PrintersWinTest, NetworkFailuresAreFiledIntoErroWithTheirReason) {
  LoopbackListener gone(LoopbackListener::kIpv4, LoopbackListener::Mode::NeverRead);
  ASSERT_TRUE(gone.ok());
  const std::string refused = "127.0.0.1:" + std::to_string(gone.CloseAndKeepPort());
  EXPECT_EQ(Print(refused, "label"), "Erro");
  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::NotStarted, "conexão recusada por " + refused}));

  LoopbackListener stalled(LoopbackListener::kIpv4, LoopbackListener::Mode::NeverRead);
  ASSERT_TRUE(stalled.ok());
  const std::string address = "127.0.0.1:" + std::to_string(stalled.port());
  limits.copyTimeout = kShortTimeout;
  job.reset();
  EXPECT_EQ(Print(address, std::string(16u << 20, 'x')), "Erro");
  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::Failed,
                            "a impressora de rede " + address +
                                " não respondeu em 1 s; a etiqueta já tinha começado a ser enviada "
                                "e ainda pode sair na impressora"}));
}

// --- Parallel ports and "Porta" texts that name no printer ---

class ParallelWinTest : public PrintersWinTest {
 protected:
  testing::CapturedPort port;
};

TEST_F(ParallelWinTest, MissingOrEmptyPortaIsLpt1AsBefore) {
  const std::string bytes = EveryByteValue();
  for (const char* porta : {"", "  ", "LPT1:", "lpt1"}) {
    port.Write("");
    EXPECT_EQ(Print(porta, bytes), "Impressos") << porta;
    EXPECT_EQ(port.Captured(), bytes);
  }
}

TEST_F(ParallelWinTest, AnotherParallelPortIsCopiedTo) {
  // No LPT8 in the test prefix: the copy to it runs, fails, and the reason names the cause.
  EXPECT_EQ(Print("LPT8:", "label"), "Erro");
  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::Failed, "a porta LPT8 não existe neste computador"}));
  EXPECT_EQ(port.Captured(), "");
}

TEST_F(ParallelWinTest, APortaThatNamesNoPrinterFilesIntoErroAndReachesNoShell) {
  const struct {
    std::string porta;
    std::string reason;
  } cases[] = {
      {"LPT10:", "a porta LPT10 não existe (use LPT1 a LPT9)"},
      {"LPT1: & echo x > C:\\x.txt",
       "a porta LPT1 não aceita configuração: \"& echo x > "
       "C:\\x.txt\""},
      {"COM1:9601",
       "velocidade \"9601\" inválida para a porta COM1 (use 1200, 2400, 4800, 9600, "
       "19200, 38400, 57600 ou 115200)"},
      {"192.168.0.50:",
       "falta o número da porta de rede depois de \"192.168.0.50:\" (como "
       "192.168.0.50:9100)"},
      {std::string(2047, '%'), "o texto de \"Porta\" tem 2047 caracteres; o máximo é 259"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Print(c.porta, "label"), "Erro");
    EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Refused, c.reason}));
  }
  EXPECT_EQ(port.Captured(), "");
  EXPECT_FALSE(fs::exists("C:\\x.txt"));
}

}  // namespace
}  // namespace kalvero
