// The network printer's sender where this system tells what the printer has acknowledged: a label
// given up after it was delivered whole is told apart from one still on its way.
#include <gtest/gtest.h>

#include <string>

#include "printers/deadline.h"
#include "printers/network.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/loopback_listener.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

using testing::LoopbackListener;
using testing::WriteFile;

// Short, so the test does not wait the program's ten seconds.
constexpr std::chrono::milliseconds kShortEndGrace{500};
// How long the reset may take to reach the printer's side of loopback: it is on its way before
// the sender returns.
constexpr std::chrono::milliseconds kResetArrival{2000};

// The printer read every byte and the end after them but never closed its side, and the program
// was asked to end: the connection is reset, as at the deadline, and the reason says that the
// label arrived whole, so that nobody prints it again without looking.
TEST(TcpSenderPosixTest, ALabelGivenUpAfterItArrivedWholeIsResetAndSaysSo) {
  LoopbackListener printer(LoopbackListener::kIpv4, LoopbackListener::Mode::Unclosed);
  ASSERT_TRUE(printer.ok());
  testing::TempFolder temp;
  const std::filesystem::path label = temp.path() / "Etiqueta_OS214Plus.txt";
  const std::string bytes(4000, 'x');
  WriteFile(label, bytes);
  Deadline deadline(kCopyTimeout, kShortEndGrace);
  deadline.RequestEnd();

  const DispatchResult result = SendFileOverTcp(label, NetworkPrinter{"127.0.0.1", printer.port()},
                                                std::stop_token{}, deadline);

  EXPECT_EQ(printer.Received(), bytes);
  EXPECT_TRUE(printer.ResetSeen(kResetArrival)) << "the connection was not reset";
  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::Failed,
                            "a impressora de rede 127.0.0.1:" + std::to_string(printer.port()) +
                                " não terminou em 500 ms depois do pedido para sair; a etiqueta "
                                "foi enviada inteira; a impressora não confirmou o fim: confira "
                                "antes de imprimir de novo"}));
}

}  // namespace
}  // namespace kalvero
