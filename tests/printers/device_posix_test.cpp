// The Linux device dispatcher: a label's bytes straight to a printer device file, no shell, given
// up at its deadline or at once when asked to stop.
#include "printers/device_posix.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "tests/doubles/fakes.h"
#include "tests/doubles/posix_doubles.h"
#include "tests/doubles/print_result.h"
#include "tests/stop_after.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FifoReader;
using testing::ReadFile;
using testing::WriteFile;

// Every byte value, over and over: more than a pipe holds, so the copy waits for the reader.
std::string EveryByteValue(std::size_t rounds) {
  std::string bytes;
  for (std::size_t round = 0; round < rounds; ++round) {
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  }
  return bytes;
}

std::string Text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

struct Limits {
  std::chrono::milliseconds copyTimeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  bool endRequested = false;
};

class DeviceDispatcherTest : public ::testing::Test {
 protected:
  DispatchResult Dispatch(Limits limits = {}) {
    DeviceDispatcher dispatcher({device});
    Deadline deadline(limits.copyTimeout, limits.endGrace);
    if (limits.endRequested) deadline.RequestEnd();
    return dispatcher.Dispatch(label, stop.get_token(), deadline);
  }

  testing::TempFolder temp;
  fs::path device = temp.path() / "lp0";
  fs::path label = temp.path() / "Etiqueta_OS214Plus.txt";
  std::stop_source stop;
};

TEST_F(DeviceDispatcherTest, EveryByteReachesTheDeviceUnchanged) {
  const std::string bytes = EveryByteValue(1200);  // 300 KiB
  WriteFile(label, bytes);
  FifoReader printer(device, FifoReader::Mode::ReadAll);

  EXPECT_EQ(Dispatch(), (DispatchResult{DispatchOutcome::Printed, {}}));
  EXPECT_TRUE(printer.Received() == bytes) << "received " << printer.Received().size() << " bytes";
}

TEST_F(DeviceDispatcherTest, APlainFileAsTheDeviceKeepsEveryLabel) {
  WriteFile(device, "earlier label\n");
  WriteFile(label, "next label\n");

  EXPECT_EQ(Dispatch().outcome, DispatchOutcome::Printed);
  EXPECT_EQ(ReadFile(device), "earlier label\nnext label\n");
}

struct RefusalCase {
  const char* name;
  // Sets the scene; may point the dispatch at another device path.
  std::function<void(fs::path& device, const fs::path& label)> prepare;
  DispatchOutcome outcome;
  std::function<std::string(const std::string& device)> reason;
};

class DeviceRefusalTest : public DeviceDispatcherTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DeviceRefusalTest, NothingIsSentAndTheReasonNamesTheCause) {
  const RefusalCase& c = GetParam();
  WriteFile(label, "x");
  c.prepare(device, label);
  const fs::file_type before = fs::symlink_status(device).type();

  EXPECT_EQ(Dispatch(), (DispatchResult{c.outcome, c.reason(Text(device))}));
  // A missing device is never created as a plain file.
  EXPECT_EQ(fs::symlink_status(device).type(), before);
}

const RefusalCase kRefusals[] = {
    {"MissingDevice", [](fs::path&, const fs::path&) {}, DispatchOutcome::NotStarted,
     [](const std::string& device) { return "o dispositivo " + device + " não existe"; }},
    {"DeviceInAMissingFolder",
     [](fs::path& device, const fs::path&) { device = device / "usb" / "lp0"; },
     DispatchOutcome::NotStarted,
     [](const std::string& device) { return "o dispositivo " + device + " não existe"; }},
    {"FolderAsDevice", [](fs::path& device, const fs::path&) { fs::create_directory(device); },
     DispatchOutcome::NotStarted,
     [](const std::string& device) { return device + " é uma pasta, não um dispositivo"; }},
    // A FIFO without a reader: the kernel's answer is the one for a printer that is off.
    {"NobodyListening", [](fs::path& device, const fs::path&) { mkfifo(device.c_str(), 0600); },
     DispatchOutcome::NotStarted,
     [](const std::string& device) {
       return "nenhuma impressora responde em " + device + " (desligada ou desconectada)";
     }},
};

INSTANTIATE_TEST_SUITE_P(Device, DeviceRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceDispatcherTest, AMissingLabelIsGone) {
  WriteFile(device, "");
  EXPECT_EQ(Dispatch(),
            (DispatchResult{DispatchOutcome::Gone, "a etiqueta sumiu antes da impressão"}));
  EXPECT_EQ(ReadFile(device), "");
}

TEST_F(DeviceDispatcherTest, APrinterThatTakesNothingIsGivenUpAtTheDeadline) {
  WriteFile(label, EveryByteValue(1024));  // 256 KiB: far more than the pipe holds
  FifoReader printer(device, FifoReader::Mode::NeverRead);

  const DispatchResult result = Dispatch({.copyTimeout = 300ms});

  EXPECT_EQ(result,
            (DispatchResult{DispatchOutcome::Failed, "o dispositivo " + Text(device) +
                                                         " não recebeu a etiqueta em 300 ms"}));
}

// With the whole copy timeout ahead, only the stop can end the wait.
TEST_F(DeviceDispatcherTest, AStopIsAnsweredWhileThePrinterTakesNothing) {
  WriteFile(label, EveryByteValue(1024));
  FifoReader printer(device, FifoReader::Mode::NeverRead);
  const std::jthread stopper = testing::StopWhen(stop, [&] { return printer.HoldsBytes(); });

  EXPECT_EQ(Dispatch(),
            (DispatchResult{DispatchOutcome::Failed,
                            "o dispositivo " + Text(device) + " não recebeu a etiqueta em 300 s"}));
}

TEST_F(DeviceDispatcherTest, AfterTheRequestToEndAStuckPrinterGetsOnlyTheEndGrace) {
  WriteFile(label, EveryByteValue(1024));
  FifoReader printer(device, FifoReader::Mode::NeverRead);

  const DispatchResult result =
      Dispatch({.copyTimeout = 5min, .endGrace = 200ms, .endRequested = true});

  EXPECT_EQ(result, (DispatchResult{DispatchOutcome::Failed,
                                    "o dispositivo " + Text(device) +
                                        " não terminou em 200 ms depois do pedido para sair"}));
}

TEST_F(DeviceDispatcherTest, AfterTheRequestToEndALabelOnItsWayStillPrints) {
  const std::string bytes = EveryByteValue(1024);
  WriteFile(label, bytes);
  FifoReader printer(device, FifoReader::Mode::ReadAll);

  EXPECT_EQ(Dispatch({.endGrace = 5s, .endRequested = true}).outcome, DispatchOutcome::Printed);
  EXPECT_TRUE(printer.Received() == bytes);
}

// The reader going away raises SIGPIPE in the writer; the program must live on and say why.
TEST_F(DeviceDispatcherTest, APrinterThatGoesAwayMidLabelIsAFailureNotTheProgramsEnd) {
  WriteFile(label, EveryByteValue(1024));
  FifoReader printer(device, FifoReader::Mode::CloseAfter, 1000);

  EXPECT_EQ(Dispatch(), (DispatchResult{DispatchOutcome::Failed,
                                        "o dispositivo " + Text(device) +
                                            " fechou antes de receber a etiqueta inteira"}));
  EXPECT_EQ(printer.Received().size(), 1000u);
}

// Real printers are root:lp 0660. The check is the kernel's own (open fails with EACCES), met as
// an unprivileged user in a child process when the tests run as root, since root writes anywhere.
TEST_F(DeviceDispatcherTest, ADeviceTheUserMayNotWriteSaysSo) {
  WriteFile(label, "x");
  WriteFile(device, "");
  ASSERT_EQ(chmod(device.c_str(), geteuid() == 0 ? 0600 : 0400), 0);

  // Only its owner may write: no group to join, so none is named.
  EXPECT_EQ(testing::DispatchAsUnprivilegedUser([this] { return Dispatch(); }),
            (DispatchResult{DispatchOutcome::NotStarted,
                            "sem permissão para gravar em " + Text(device)}));
  EXPECT_EQ(ReadFile(device), "");
}

TEST_F(DeviceDispatcherTest, ADeviceItsGroupMayWriteNamesTheGroup) {
  const group* lp = getgrnam("lp");
  if (geteuid() != 0 || !lp) GTEST_SKIP() << "needs root and the group lp to play the device";
  WriteFile(label, "x");
  WriteFile(device, "");
  ASSERT_EQ(chown(device.c_str(), 0, lp->gr_gid), 0);
  ASSERT_EQ(chmod(device.c_str(), 0660), 0);

  EXPECT_EQ(
      testing::DispatchAsUnprivilegedUser([this] { return Dispatch(); }),
      (DispatchResult{DispatchOutcome::NotStarted, "sem permissão para gravar em " + Text(device) +
                                                       ": o usuário precisa estar no grupo lp"}));
}

}  // namespace
}  // namespace kalvero
