// The Linux dispatcher: a label's bytes straight to a printer device file, no shell.
#include "monitor/dispatch_posix.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace kalvero {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class DeviceDispatcherTest : public ::testing::Test {
 protected:
  testing::TempFolder temp;
  std::filesystem::path device = temp.path() / "lp0";
  std::filesystem::path label = temp.path() / "Etiqueta_OS214Plus.txt";
  DeviceDispatcher dispatcher{device};
};

TEST_F(DeviceDispatcherTest, EveryByteReachesTheDevice) {
  std::string bytes;
  for (int round = 0; round < 300; ++round) {
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  }
  WriteFile(label, bytes);
  WriteFile(device, "");

  EXPECT_EQ(dispatcher.Dispatch(label).outcome, DispatchOutcome::Printed);
  EXPECT_EQ(ReadFile(device), bytes);
}

TEST_F(DeviceDispatcherTest, AMissingDeviceIsNotANewFile) {
  WriteFile(label, "label");
  EXPECT_EQ(dispatcher.Dispatch(label).outcome, DispatchOutcome::NotStarted);
  EXPECT_FALSE(std::filesystem::exists(device));
}

TEST_F(DeviceDispatcherTest, AMissingLabelIsGone) {
  WriteFile(device, "");
  EXPECT_EQ(dispatcher.Dispatch(label).outcome, DispatchOutcome::Gone);
}

}  // namespace
}  // namespace kalvero
