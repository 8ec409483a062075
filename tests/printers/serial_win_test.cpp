// Labels through serial ports under Wine. Run by scripts/serial-wine-test.sh, which maps the
// prefix's COM ports to pty pairs made by socat before this program starts and checks, after it
// ends, the line settings it left on the ports:
//   COM1  a reader that keeps everything in C:\kalvero-serial\received-com1.bin
//   COM2  a reader that stopped reading: the printer stalls once the buffers on the way are full
//   COM3  a reader that keeps everything in C:\kalvero-serial\received-com3.bin
// What each reader must have received is left beside it in expected-comN.bin, and the script
// compares. (No file name there may start with a port's name: Windows reads "COM1.bin" as the
// port COM1 itself.)
#include <windows.h>

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "printers/factory.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/print_result.h"
#include "tests/stop_after.h"
#include "tests/temp_folder.h"
#include "win/event_loop_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

constexpr std::chrono::milliseconds kShortPause{10};
const fs::path kCaptureFolder = L"C:\\kalvero-serial";
// A port that works takes these labels in well under this; one that does not fails the test
// instead of holding it for the full deadline.
constexpr std::chrono::seconds kWorkingPortTimeout{30};

// The line settings scripts/serial-wine-test.sh expects to find on the ports afterwards.
constexpr char kCom1[] = "COM1:19200,e,8,2,x";
constexpr char kCom3[] = "COM3:4800,o,7,1,p";

std::string EveryByteValue() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "^XA\r\n\x1a\r\nline\n\r\x1a" + bytes;
}

// Leaves the bytes the reader behind `port` ("com1") must have received, for the script.
void Expect(const char* port, const std::string& bytes) {
  WriteFile(kCaptureFolder / ("expected-" + std::string(port) + ".bin"), bytes);
}

// What became of the label of the last pass, for the reasons.
class LastLabel final : public PassObserver {
 public:
  void PassFinished(const PassState& state) override {
    result = state.label ? state.label->result : DispatchResult{};
  }
  DispatchResult result;
};

class SerialWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kCaptureFolder / "received-com1.bin")) {
      GTEST_SKIP() << "run through scripts/serial-wine-test.sh: no COM ports mapped";
    }
  }
  // One pass with `bytes` as the label: where it was filed, and the dispatch's answer.
  std::string Print(std::string_view porta, const std::string& bytes,
                    DispatchLimits limits = {.copyTimeout = kWorkingPortTimeout},
                    std::stop_token end = {}) {
    const PassRequest request{TextFromPath(temp.path()), MakeDispatcher(porta), {}};
    LastLabel last;
    LabelJob job{status, SystemProcessTable(), SystemWriterCheck(), limits};
    job.SetPassObserver(&last);
    job.SetEndRequest(std::move(end));
    WriteFile(temp.path() / std::string(kLabelFileName), bytes);
    job.MonitorarPasta(request);
    result = last.result;
    for (const char* folder : {"Impressos", "Erro"}) {
      const fs::path filed = temp.path() / folder / std::string(kLabelFileName);
      if (fs::exists(filed)) {
        fs::remove(filed);
        return folder;
      }
    }
    return "";
  }

  testing::EventLog log;
  testing::FakeView view{log};
  EventLoop ui;
  LoopPassSide passSide{ui, {}};
  StatusIndicator status{view, passSide, kShortPause};
  testing::TempFolder temp;
  DispatchResult result;
};

TEST_F(SerialWinTest, EveryByteReachesThePortUnchanged) {
  std::string bytes;
  while (bytes.size() < (256u << 10)) bytes += EveryByteValue();

  EXPECT_EQ(Print(kCom1, bytes), "Impressos");
  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Printed, ""}));
  Expect("com1", bytes);
}

TEST_F(SerialWinTest, HardwareHandshakeAndSevenBitLine) {
  const std::string text = "^XA^FDEtiqueta^FS^XZ\r\n";

  EXPECT_EQ(Print(kCom3, text), "Impressos");
  Expect("com3", text);
}

TEST_F(SerialWinTest, APrinterThatStopsReadingIsGivenUpAtTheDeadline) {
  EXPECT_EQ(Print("COM2:", std::string(4u << 20, 'x'), {.copyTimeout = std::chrono::seconds(2)}),
            "Erro");
  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Failed, "a porta COM2 não respondeu em 2 s"}));
}

// With the whole copy timeout ahead, only the stop can end the wait.
TEST_F(SerialWinTest, AStopIsAnsweredWhileThePrinterDoesNotRead) {
  const fs::path label = temp.path() / std::string(kLabelFileName);
  WriteFile(label, std::string(4u << 20, 'x'));
  const std::unique_ptr<Dispatcher> dispatcher = MakeDispatcher("COM2:");
  std::stop_source stop;
  // Nothing here tells when the port has taken the first bytes (the stalled reader is on the
  // Linux side, and the port is the dispatcher's alone): the stop comes after a while.
  const std::jthread stopper = testing::StopAfter(stop);

  EXPECT_EQ(dispatcher->Dispatch(label, stop.get_token(), Deadline()),
            (DispatchResult{DispatchOutcome::Failed, "a porta COM2 não respondeu em 300 s"}));
}

TEST_F(SerialWinTest, AnEndRequestCutsTheWaitForAStalledPrinterToTheEndGrace) {
  // "Sair" was chosen while the label was on its way.
  std::stop_source end;
  end.request_stop();

  EXPECT_EQ(Print("COM2:", std::string(4u << 20, 'x'), {.endGrace = std::chrono::seconds(1)},
                  end.get_token()),
            "Erro");
  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::Failed,
                            "a porta COM2 não terminou em 1 s depois do pedido para sair"}));
}

TEST_F(SerialWinTest, APortThatIsNotThereIsNamed) {
  EXPECT_EQ(Print("COM200:", "label"), "Erro");
  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::NotStarted, "a porta COM200 não existe"}));
}

}  // namespace
}  // namespace kalvero
