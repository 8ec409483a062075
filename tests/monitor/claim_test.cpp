// Working names of claimed labels: whose they are, read back from names of today and of before
// machines were named, and which claims belong to this computer.
#include <gtest/gtest.h>

#include "monitor/claim.h"

namespace kalvero {
namespace {

// Builds working names with ClaimName and reads them back with OwnerOfClaim against the same label
// text, so both must agree on the field order and separators. ClaimMachineId supplies the machine
// part, and ClaimedOnThisComputer then compares an owner read from a name with the running
// program's own. The checks work on strings and values alone, with no folder or process involved.
constexpr std::string_view kLabel = "Etiqueta_OS214Plus.txt";

TEST(ClaimMachineTest, TheMachineIsNamedAndReadBack) {
  const ClaimOwner owner{"CAIXA-01", 1234, 5678, "3d1219c7c4c5404a"};
  const std::string name = ClaimName(owner, 2, kLabel);
  EXPECT_EQ(name, ".imprimindo.CAIXA-01+3d1219c7c4c5404a.1234.5678.2.Etiqueta_OS214Plus.txt");
  // The 2 given to ClaimName is part of the name but not among the owner values compared here.
  EXPECT_EQ(OwnerOfClaim(name, kLabel), owner);

  // What the systems give: a GUID with braces and dashes, a 32-digit machine-id.
  EXPECT_EQ(ClaimMachineId("{6F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}"), "6f1a2b3c4d5e6f70");
  // Only the first 16 hex digits are kept, in lower case and without punctuation; fewer, such as
  // the 8 below, give an empty id.
  EXPECT_EQ(ClaimMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4\n"), "3d1219c7c4c5404a");
  EXPECT_EQ(ClaimMachineId(""), "");
  EXPECT_EQ(ClaimMachineId("uninitialized"), "");
  EXPECT_EQ(ClaimMachineId("3d1219c7"), "");
}

TEST(ClaimMachineTest, NamesWrittenBeforeMachinesWereNamedStillReadBack) {
  const auto owner =
      OwnerOfClaim(".imprimindo.CAIXA-01.1234.5678.0.Etiqueta_OS214Plus.txt", kLabel);
  // Stops the test here when nothing was read, since the next line dereferences the result.
  ASSERT_TRUE(owner);
  EXPECT_EQ(*owner, (ClaimOwner{"CAIXA-01", 1234, 5678, ""}));
}

// A plus sign promises a machine: exactly 16 lower-case hex digits after a non-empty computer
// name. The fourth name has 18 digits, and a malformed machine rejects the whole name instead of
// reading as an unknown one.
TEST(ClaimMachineTest, OnlyWellFormedMachinesAreRead) {
  for (const std::string_view name : {
           ".imprimindo.CAIXA-01+.1.2.3.Etiqueta_OS214Plus.txt",
           ".imprimindo.+3d1219c7c4c5404a.1.2.3.Etiqueta_OS214Plus.txt",
           ".imprimindo.CAIXA-01+3D1219C7C4C5404A.1.2.3.Etiqueta_OS214Plus.txt",
           ".imprimindo.CAIXA-01+3d1219c7c4c5404aaa.1.2.3.Etiqueta_OS214Plus.txt",
           ".imprimindo.CAIXA-01+xyz.1.2.3.Etiqueta_OS214Plus.txt",
           ".imprimindo.CAIXA-01+3d12+19c7.1.2.3.Etiqueta_OS214Plus.txt",
       }) {
    EXPECT_FALSE(OwnerOfClaim(name, kLabel)) << name;
  }
}

// Process ids and start times differ in the accepted cases, so they do not decide. An empty
// machine is tolerated only on the claim's side: if this computer's own id is unknown, a claim
// naming a machine is left alone even when the computer names match.
TEST(ClaimMachineTest, AClaimIsThisComputersOnlyWhenNameAndMachineAgree) {
  const ClaimOwner self{"CAIXA-01", 1, 1, "3d1219c7c4c5404a"};
  const struct {
    const char* what;
    ClaimOwner owner;
    ClaimOwner self;
    bool ours;
  } cases[] = {
      {"this machine", {"CAIXA-01", 7, 7, "3d1219c7c4c5404a"}, self, true},
      {"a desk cloned from this one", {"CAIXA-01", 7, 7, "ffff000011112222"}, self, false},
      {"another computer", {"BALCAO-02", 7, 7, "3d1219c7c4c5404a"}, self, false},
      {"a name from before machines were named", {"CAIXA-01", 7, 7, ""}, self, true},
      {"another computer, before machines were named", {"BALCAO-02", 7, 7, ""}, self, false},
      {"a named machine while this one's is unknown",
       {"CAIXA-01", 7, 7, "3d1219c7c4c5404a"},
       {"CAIXA-01", 1, 1, ""},
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(ClaimedOnThisComputer(c.owner, c.self), c.ours) << c.what;
}

}  // namespace
}  // namespace kalvero
