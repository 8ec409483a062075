#include "program/error_boundary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kalvero {
namespace {

// What the boundary shows for what the action does; the action runs exactly once either way.
TEST(ShowingErrors, ShowsTheErrorsMessageOrTheUnexpectedOneAndNothingWhenAllWent) {
  const struct {
    const char* name;
    void (*action)();
    std::vector<std::string> shown;
  } cases[] = {
      {"no error", [] {}, {}},
      {"standard error", [] { throw std::runtime_error("a pasta sumiu"); }, {"a pasta sumiu"}},
      {"error without a message of its own", [] { throw 42; }, {kErroInesperado}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> shown;
    int runs = 0;
    ShowingErrors([&](const std::string& message) { shown.push_back(message); },
                  [&] {
                    ++runs;
                    c.action();
                  });
    EXPECT_EQ(runs, 1) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

}  // namespace
}  // namespace kalvero
