// The printers port over the system's own printer functions: the list is asked while the window's
// events keep running.
#include "program/platform_printers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "fakes.h"

namespace kalvero {
namespace {

using namespace std::chrono_literals;

// Far longer than a list takes; a catalog still waiting then means the events never ran.
constexpr auto kPatience = 10s;

// A print system that answers only once the window has handled its events at least once.
class SlowCatalog final : public PrinterCatalog {
 public:
  std::vector<PrinterChoice> Available() override {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!eventsRan && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return {{"LPT1:", "porta paralela LPT1"}};
  }
  std::atomic<bool> eventsRan{false};
};

TEST(PlatformPrintersTest, TheWindowKeepsRunningWhileThePrintSystemIsAsked) {
  testing::EventLog log;
  testing::FakeUi ui{log};
  SlowCatalog catalog;
  ui.onProcessMessages = [&] { catalog.eventsRan = true; };
  PlatformPrinters printers(ui, catalog);

  const std::vector<PrinterChoice> choices = printers.Available();

  EXPECT_EQ(choices, (std::vector<PrinterChoice>{{"LPT1:", "porta paralela LPT1"}}));
  EXPECT_TRUE(catalog.eventsRan) << "the list was asked on the window's thread";
}

}  // namespace
}  // namespace kalvero
