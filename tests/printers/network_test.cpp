// The network printer's sender against listeners on this machine's loopback addresses only.
#include "printers/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "printers/deadline.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/loopback_listener.h"
#include "tests/stop_after.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

using testing::LoopbackListener;
using testing::ReadFile;
using testing::WriteFile;

// Every byte value, with the line ends and the end-of-file mark a text copy would change.
std::string EveryByteValue() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "^XA\r\n\x1a\r\n" + bytes + "\x1a";
}

// More than loopback's buffers on either side hold, so a listener that never reads stops it.
const std::string kLargeLabel(64u << 20, 'x');

// Whole in this computer's buffers when the printer holds its connection unread: sent in full, it
// would arrive in full after a graceful close.
constexpr std::size_t kHeldLabelSize = 256 * 1024;

// What a reason adds once bytes were handed to the connection.
const std::string kMayStillPrint =
    "; a etiqueta já tinha começado a ser enviada e ainda pode sair na impressora";

class TcpSenderTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(label, EveryByteValue()); }
  DispatchResult Send(const std::string& host, std::uint16_t port) {
    Deadline deadline(timeout, endGrace);
    if (endRequested) deadline.RequestEnd();
    return SendFileOverTcp(label, NetworkPrinter{host, port}, stop.get_token(), deadline, options);
  }

  testing::TempFolder temp;
  std::filesystem::path label = temp.path() / "Etiqueta_OS214Plus.txt";
  TcpSenderOptions options;
  std::chrono::milliseconds timeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  bool endRequested = false;
  std::stop_source stop;
};

struct Loopback {
  bool ipv6;
  const char* host;
};

class TcpLoopbackTest : public TcpSenderTest, public ::testing::WithParamInterface<Loopback> {};

TEST_P(TcpLoopbackTest, EveryByteArrivesUnchangedAndTheConnectionEndsInOrder) {
  LoopbackListener printer(GetParam().ipv6, LoopbackListener::Mode::ReadAll);
  if (!printer.ok()) GTEST_SKIP() << "no loopback listener for " << GetParam().host;
  // Large enough to need many sends and waits.
  std::string bytes;
  while (bytes.size() < (4u << 20)) bytes += EveryByteValue();
  WriteFile(label, bytes);

  const DispatchResult result = Send(GetParam().host, printer.port());

  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Printed, ""}));
  EXPECT_TRUE(printer.Received() == bytes) << "the printer got other bytes";
}

INSTANTIATE_TEST_SUITE_P(Addresses, TcpLoopbackTest,
                         ::testing::Values(Loopback{LoopbackListener::kIpv4, "127.0.0.1"},
                                           Loopback{LoopbackListener::kIpv6, "::1"},
                                           Loopback{LoopbackListener::kIpv4, "localhost"}));

TEST_F(TcpSenderTest, AnEmptyLabelIsAnEmptyJob) {
  WriteFile(label, "");
  LoopbackListener printer(LoopbackListener::kIpv4, LoopbackListener::Mode::ReadAll);
  ASSERT_TRUE(printer.ok());

  EXPECT_EQ(Send("127.0.0.1", printer.port()).outcome, DispatchOutcome::Printed);
  EXPECT_EQ(printer.Received(), "");
}

TEST_F(TcpSenderTest, NobodyListeningIsARefusedConnection) {
  LoopbackListener gone(LoopbackListener::kIpv4, LoopbackListener::Mode::NeverRead);
  ASSERT_TRUE(gone.ok());
  const std::uint16_t port = gone.CloseAndKeepPort();

  EXPECT_EQ(Send("127.0.0.1", port),
            (DispatchResult{DispatchOutcome::NotStarted,
                            "conexão recusada por 127.0.0.1:" + std::to_string(port)}));
}

TEST_F(TcpSenderTest, APrinterThatNeverReadsIsGivenUpAtTheDeadline) {
  LoopbackListener printer(LoopbackListener::kIpv4, LoopbackListener::Mode::NeverRead);
  ASSERT_TRUE(printer.ok());
  WriteFile(label, kLargeLabel);
  timeout = std::chrono::seconds(1);

  const DispatchResult result = Send("127.0.0.1", printer.port());

  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::Failed,
                            "a impressora de rede 127.0.0.1:" + std::to_string(printer.port()) +
                                " não respondeu em 1 s" + kMayStillPrint}));
}

// With the whole copy timeout ahead, only the stop can end the wait: the runner asks it when the
// label's time is over, and the reason names the copy timeout.
TEST_F(TcpSenderTest, AStopIsAnsweredWhileThePrinterNeverReads) {
  LoopbackListener printer(LoopbackListener::kIpv4, LoopbackListener::Mode::Held);
  ASSERT_TRUE(printer.ok());
  WriteFile(label, kLargeLabel);
  const std::jthread stopper = testing::StopWhen(stop, [&] { return printer.TookBytes(); });

  EXPECT_EQ(Send("127.0.0.1", printer.port()),
            (DispatchResult{DispatchOutcome::Failed,
                            "a impressora de rede 127.0.0.1:" + std::to_string(printer.port()) +
                                " não respondeu em 300 s" + kMayStillPrint}));
}

// The label was handed to the connection, but the printer took the connection and stopped
// reading: given up, the connection is reset, so what still waits in this computer's buffers never
// reaches the printer after the label was filed into "Erro".
TEST_F(TcpSenderTest, AConnectionGivenUpIsResetSoTheLabelDoesNotArriveLate) {
  LoopbackListener printer(LoopbackListener::kIpv4, LoopbackListener::Mode::Held);
  ASSERT_TRUE(printer.ok());
  const std::string bytes(kHeldLabelSize, 'x');
  WriteFile(label, bytes);
  timeout = std::chrono::seconds(1);

  const DispatchResult result = Send("127.0.0.1", printer.port());
  printer.ReadNow();

  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::Failed,
                            "a impressora de rede 127.0.0.1:" + std::to_string(printer.port()) +
                                " não respondeu em 1 s" + kMayStillPrint}));
  EXPECT_LT(printer.Received().size(), bytes.size() / 4);
}

TEST_F(TcpSenderTest, AnEndRequestCutsTheWaitToTheEndGrace) {
  LoopbackListener printer(LoopbackListener::kIpv6, LoopbackListener::Mode::NeverRead);
  if (!printer.ok()) GTEST_SKIP() << "no IPv6 loopback";
  WriteFile(label, kLargeLabel);
  endGrace = std::chrono::seconds(1);
  endRequested = true;

  const DispatchResult result = Send("::1", printer.port());

  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Failed,
                                    "a impressora de rede [::1]:" + std::to_string(printer.port()) +
                                        " não terminou em 1 s depois do pedido para sair" +
                                        kMayStillPrint}));
}

TEST_F(TcpSenderTest, ANameNobodyKnowsIsReportedByName) {
  // Name servers are off limits to the tests: the lookup is replaced, its answer is the system's.
  options.resolve = [](const std::string&, std::uint16_t) {
    return net::Resolution{{}, net::Failure::NotFound, 11001};
  };

  EXPECT_EQ(Send("etiquetas.invalid", 9100),
            (DispatchResult{DispatchOutcome::NotStarted,
                            "o nome de rede \"etiquetas.invalid\" não foi encontrado"}));
}

// The system's lookup cannot be interrupted: once it returns, the time it took counts.
TEST_F(TcpSenderTest, ALookupThatOutlastsTheDeadlineGivesTheLabelUp) {
  timeout = std::chrono::milliseconds(300);
  options.resolve = [](const std::string&, std::uint16_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return net::Resolution{};
  };

  EXPECT_EQ(Send("etiquetas.lenta", 9100),
            (DispatchResult{DispatchOutcome::Failed,
                            "a impressora de rede etiquetas.lenta:9100 não respondeu em 300 ms"}));
}

TEST_F(TcpSenderTest, AMissingLabelSendsNothing) {
  std::filesystem::remove(label);
  LoopbackListener printer(LoopbackListener::kIpv4, LoopbackListener::Mode::ReadAll);
  ASSERT_TRUE(printer.ok());

  EXPECT_EQ(Send("127.0.0.1", printer.port()).outcome, DispatchOutcome::Gone);
}

}  // namespace
}  // namespace kalvero
