// The printers a Linux computer offers: printer device files and CUPS queues.
#include "printers/catalog_posix.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/doubles/fakes.h"
#include "tests/doubles/private_cupsd.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The kernel's numbers for printer devices: USB printers (usblp) and parallel ports (lp).
constexpr unsigned kUsbPrinterMajor = 180;
constexpr unsigned kParallelPrinterMajor = 6;

[[maybe_unused]] void PrintTo(const PrinterChoice& choice, std::ostream* out) {
  *out << "{" << choice.target << ", " << choice.description << "}";
}

TEST(PrinterDevicesTest, PrinterDeviceFilesInNumberOrderUsbFirst) {
  testing::TempFolder dev;
  fs::create_directory(dev.path() / "usb");
  const auto device = [&](const fs::path& path, unsigned major, unsigned minor) {
    return mknod(path.c_str(), S_IFCHR | 0660, makedev(major, minor)) == 0;
  };
  if (!device(dev.path() / "usb" / "lp10", kUsbPrinterMajor, 10)) {
    GTEST_SKIP() << "this process may not make device files";
  }
  ASSERT_TRUE(device(dev.path() / "usb" / "lp2", kUsbPrinterMajor, 2));
  ASSERT_TRUE(device(dev.path() / "usb" / "lp0", kUsbPrinterMajor, 0));
  ASSERT_TRUE(device(dev.path() / "lp0", kParallelPrinterMajor, 0));
  // Not printers: other names, and a plain file with a printer's name.
  ASSERT_TRUE(device(dev.path() / "lpx", kParallelPrinterMajor, 1));
  ASSERT_TRUE(device(dev.path() / "lp", kParallelPrinterMajor, 2));
  ASSERT_TRUE(device(dev.path() / "tty0", 4, 0));
  testing::WriteFile(dev.path() / "lp1", "");

  const std::string usb = (dev.path() / "usb").string();
  const std::string parallel = (dev.path() / "lp0").string();
  EXPECT_EQ(PrinterDevices(dev.path()), (std::vector<PrinterChoice>{
                                            {usb + "/lp0", "impressora USB 1 (" + usb + "/lp0)"},
                                            {usb + "/lp2", "impressora USB 3 (" + usb + "/lp2)"},
                                            {usb + "/lp10", "impressora USB 11 (" + usb + "/lp10)"},
                                            {parallel, "porta paralela 1 (" + parallel + ")"},
                                        }));
}

TEST(PrinterDevicesTest, NoDeviceFolderGivesNoPrinters) {
  testing::TempFolder dev;
  EXPECT_TRUE(PrinterDevices(dev.path() / "missing").empty());
}

TEST(CupsQueuesTest, EveryQueueAsACupsTargetTheDefaultFirst) {
  const std::string missing = testing::PrivateCupsd::Missing();
  if (!missing.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << missing;
  testing::TempFolder folder(u8"kalvero-cupsd");
  testing::PrivateCupsd cupsd(folder.path());
  cupsd.AddQueue("Argox", {"-D", "Argox OS-214 plus"});
  cupsd.AddQueue("Balcao");
  cupsd.Run({testing::PrivateCupsd::kLpadmin, "-d", "Balcao"});

  PosixPrinterCatalog catalog({folder.path() / "no-devices", cupsd.Socket()});
  EXPECT_EQ(catalog.Available(), (std::vector<PrinterChoice>{
                                     {"cups:Balcao", "fila CUPS \"Balcao\""},
                                     {"cups:Argox", "fila CUPS \"Argox\" — Argox OS-214 plus"},
                                 }));
}

// A queue that would hold or refuse the label says so beside its name.
TEST(CupsQueuesTest, AStoppedOrRejectingQueueSaysSoBesideItsName) {
  const std::string missing = testing::PrivateCupsd::Missing();
  if (!missing.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << missing;
  testing::TempFolder folder(u8"kalvero-cupsd");
  testing::PrivateCupsd cupsd(folder.path());
  for (const char* queue : {"Ativa", "Parada", "Recusando", "Ambas"}) cupsd.AddQueue(queue);
  cupsd.Run({testing::PrivateCupsd::kCupsDisable, "Parada", "Ambas"});
  cupsd.Run({testing::PrivateCupsd::kCupsReject, "Recusando", "Ambas"});

  PosixPrinterCatalog catalog({folder.path() / "no-devices", cupsd.Socket()});
  std::vector<PrinterChoice> queues = catalog.Available();
  std::sort(queues.begin(), queues.end(),
            [](const auto& a, const auto& b) { return a.target < b.target; });
  EXPECT_EQ(queues, (std::vector<PrinterChoice>{
                        {"cups:Ambas", "fila CUPS \"Ambas\" (parada, recusando trabalhos)"},
                        {"cups:Ativa", "fila CUPS \"Ativa\""},
                        {"cups:Parada", "fila CUPS \"Parada\" (parada)"},
                        {"cups:Recusando", "fila CUPS \"Recusando\" (recusando trabalhos)"},
                    }));
}

TEST(CupsQueuesTest, AServiceThatDoesNotAnswerAddsNoQueues) {
  testing::TempFolder folder;
  EXPECT_TRUE(CupsQueues((folder.path() / "cups.sock").string(), 1s).empty());
}

}  // namespace
}  // namespace kalvero
