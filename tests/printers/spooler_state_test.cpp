#include "printers/spooler_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kalvero {
namespace {

using Job = SpoolObservation::Job;
using Verdict = SpoolJobStep::Verdict;

constexpr char kPrinter[] = "\"Argox\"";
constexpr char kLate[] = "em 300 s";

SpoolObservation Listed(std::uint32_t jobStatus, std::optional<std::uint32_t> printer = 0,
                        std::uint32_t attributes = 0) {
  return {Job::Listed, jobStatus, printer, attributes};
}
SpoolObservation Gone() {
  return {Job::NotListed, 0, 0, 0};
}
SpoolObservation NoAnswer() {
  return {Job::NoAnswer, 0, std::nullopt, 0};
}

// What the spooler's "printing" bit and "spooling" bit look like: nothing this logic acts on.
constexpr std::uint32_t kSpooling = 0x8;
constexpr std::uint32_t kPrinting = 0x10;

struct Sequence {
  const char* name;
  std::vector<SpoolObservation> seen;
  // How the last observation ended the job; Wait means it reached its deadline.
  Verdict verdict;
  // Failed: the reason. Wait: the deadline's reason, given `cancelled`.
  std::string reason;
  bool cancelled = true;
  std::vector<std::string> notices = {};
};

TEST(SpoolJobFollowerTest, FollowsEachSequenceToItsEnd) {
  const std::string printer = std::string("a impressora ") + kPrinter;
  const Sequence sequences[] = {
      {"printed",
       {Listed(kSpooling), Listed(kPrinting), Listed(spool_job::kPrinted)},
       Verdict::Printed,
       ""},
      {"complete",
       {Listed(kSpooling), Listed(spool_job::kComplete | kPrinting)},
       Verdict::Printed,
       ""},
      {"left the queue after being seen",
       {Listed(kSpooling), Listed(kPrinting), Gone()},
       Verdict::Printed,
       ""},
      {"out of paper, then printed",
       {Listed(kPrinting), Listed(kPrinting | spool_job::kPaperOut),
        Listed(kPrinting | spool_job::kPaperOut), Listed(kPrinting), Gone()},
       Verdict::Printed,
       "",
       true,
       {printer + " está sem papel"}},
      {"error until the deadline, cancelled",
       {Listed(kPrinting | spool_job::kError), Listed(kPrinting | spool_job::kError)},
       Verdict::Wait,
       printer + " não imprimiu a etiqueta em 300 s (informou um erro); o trabalho foi cancelado",
       true,
       {printer + " informou um erro"}},
      {"offline until the deadline, cancel refused",
       {Listed(spool_job::kOffline)},
       Verdict::Wait,
       printer + " não imprimiu a etiqueta em 300 s (está offline); o trabalho não pôde ser "
                 "cancelado e a etiqueta ainda pode sair na impressora",
       false,
       {printer + " está offline"}},
      {"each new condition told once, in its order",
       {Listed(spool_job::kOffline), Listed(spool_job::kUserIntervention),
        Listed(spool_job::kOffline), Listed(spool_job::kBlockedDevq)},
       Verdict::Wait,
       printer + " não imprimiu a etiqueta em 300 s (está com a fila bloqueada); o trabalho foi "
                 "cancelado",
       true,
       {printer + " está offline", printer + " precisa de atenção",
        printer + " está com a fila bloqueada"}},
      {"printer paused after the job started",
       {Listed(kSpooling, spool_printer::kPaused)},
       Verdict::Wait,
       printer + " não imprimiu a etiqueta em 300 s (está pausada); o trabalho foi cancelado",
       true,
       {printer + " está pausada"}},
      {"printer out of paper while the job waits",
       {Listed(0, spool_printer::kPaperOut), Listed(0, spool_printer::kPaperOut), Gone()},
       Verdict::Printed,
       "",
       true,
       {printer + " está sem papel"}},
      {"deleted in the queue window",
       {Listed(kPrinting), Listed(spool_job::kDeleting), Gone()},
       Verdict::Failed,
       "o trabalho da etiqueta foi cancelado na fila da impressora \"Argox\""},
      {"spooler gone",
       {Listed(kSpooling), NoAnswer(), NoAnswer()},
       Verdict::Wait,
       printer + " não imprimiu a etiqueta em 300 s (o spooler do Windows parou de responder); o "
                 "trabalho não pôde ser cancelado e a etiqueta ainda pode sair na impressora",
       false,
       {"o spooler do Windows parou de responder; a etiqueta para a impressora \"Argox\" está "
        "aguardando"}},
      {"spooler back, job delivered meanwhile",
       {Listed(kSpooling), NoAnswer(), Gone()},
       Verdict::Printed,
       "",
       true,
       {"o spooler do Windows parou de responder; a etiqueta para a impressora \"Argox\" está "
        "aguardando"}},
      {"never listed is not proof of printing",
       {Gone(), Gone()},
       Verdict::Wait,
       printer + " não imprimiu a etiqueta em 300 s; o trabalho foi cancelado"},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    SpoolJobFollower follower(kPrinter);
    SpoolJobStep step;
    std::vector<std::string> notices;
    for (std::size_t i = 0; i < sequence.seen.size(); ++i) {
      step = follower.Observe(sequence.seen[i]);
      if (!step.notice.empty()) notices.push_back(step.notice);
      if (i + 1 < sequence.seen.size()) {
        ASSERT_EQ(step.verdict, Verdict::Wait) << "at " << i;
      }
    }
    EXPECT_EQ(step.verdict, sequence.verdict);
    EXPECT_EQ(notices, sequence.notices);
    const std::string reason = sequence.verdict == Verdict::Wait
                                   ? follower.GiveUpReason(kLate, sequence.cancelled)
                                   : step.reason;
    EXPECT_EQ(reason, sequence.reason);
  }
}

TEST(SpoolJobFollowerTest, LooksAgainLessOftenTheLongerTheJobWaits) {
  SpoolJobFollower follower(kPrinter, std::chrono::milliseconds(100));
  std::vector<long long> waits;
  for (int i = 0; i < 6; ++i) waits.push_back(follower.NextPoll().count());
  EXPECT_EQ(waits, (std::vector<long long>{100, 200, 400, 800, 1000, 1000}));
}

TEST(PrinterRefusalTest, OnlyAPausedOrOfflineByChoicePrinterRefusesAtOnce) {
  EXPECT_EQ(PrinterRefusal(0, 0), "");
  EXPECT_EQ(PrinterRefusal(spool_printer::kPaused, 0), "está pausada");
  EXPECT_EQ(PrinterRefusal(0, spool_printer::kAttributeWorkOffline),
            "está configurada para usar offline");
  // Out of paper may be refilled within the deadline: followed, not refused.
  EXPECT_EQ(PrinterRefusal(spool_printer::kPaperOut | spool_printer::kOffline, 0), "");
}

TEST(PrinterListStateTest, ThePrinterListSaysWhatWouldHoldALabel) {
  const struct {
    std::uint32_t status;
    std::uint32_t attributes;
    const char* said;
  } cases[] = {
      {0, 0, ""},
      {spool_printer::kPaused, 0, " (pausada)"},
      {spool_printer::kOffline, 0, " (offline)"},
      {0, spool_printer::kAttributeWorkOffline, " (offline)"},
      {spool_printer::kPaused | spool_printer::kOffline, spool_printer::kAttributeWorkOffline,
       " (pausada, offline)"},
      {spool_printer::kPaperOut, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrinterListState(c.status, c.attributes), c.said) << c.status << " " << c.attributes;
  }
}

}  // namespace
}  // namespace kalvero
