// The whole chain on the window's own timer: a tick of TimerMonitorArgox finds the label file in
// the folder of the field and sends it to the prefix's captured LPT1.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "monitor/label_job.h"
#include "settings/settings.h"
#include "tests/doubles/win_port.h"
#include "window_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;

// Short, so the test need not wait ten seconds for its first tick.
constexpr std::chrono::milliseconds kShortInterval{200};

class WindowPortTest : public testing::WindowTest {
 protected:
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = WindowTest::Options();
    options.monitorInterval = kShortInterval;
    options.statusPause = std::chrono::milliseconds(10);
    return options;
  }

  testing::CapturedPort port;
};

TEST_F(WindowPortTest, ATickSendsTheLabelInTheFieldsFolderToThePort) {
  const fs::path folder = temp.path() / testing::FromUtf8("Etiquetas ç");
  fs::create_directories(folder);
  const std::string label = "^XA^FO50,50^FDkalvero^FS^XZ\r\n";
  std::ofstream(folder / std::string(kLabelFileName), std::ios::binary) << label;
  GravarPastaMonitorada(testing::Utf8(folder), ini);  // stored by hand, without the separator
  Form().Programa().FormCreate();

  const fs::path printed = folder / "Impressos" / std::string(kLabelFileName);
  ASSERT_TRUE(RunUntil([&] { return fs::exists(printed); }));

  EXPECT_EQ(port.Captured(), label);
  EXPECT_FALSE(fs::exists(folder / std::string(kLabelFileName)));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero
