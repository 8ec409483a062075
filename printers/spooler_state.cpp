#include "printers/spooler_state.h"

namespace kalvero {

namespace {

// What stands in the way, said of the printer ("a impressora X " + phrase).
constexpr char kSaysPaused[] = "está pausada";
constexpr char kSaysWorkOffline[] = "está configurada para usar offline";
constexpr char kSaysOffline[] = "está offline";
constexpr char kSaysPaperOut[] = "está sem papel";
constexpr char kSaysNeedsAttention[] = "precisa de atenção";
constexpr char kSaysReportsError[] = "informou um erro";
constexpr char kSaysJobPaused[] = "está com o trabalho pausado na fila";
constexpr char kSaysQueueBlocked[] = "está com a fila bloqueada";
constexpr char kSaysNoAnswer[] = "o spooler do Windows parou de responder";
// Beside a printer's name in the list of printers.
constexpr char kListPaused[] = "pausada";
constexpr char kListOffline[] = "offline";

constexpr char kCancelled[] = "; o trabalho foi cancelado";

bool Has(std::uint32_t bits, std::uint32_t bit) {
  return (bits & bit) != 0;
}

// The printer's own state, the likeliest cause first; empty when it is ready.
std::string PrinterHoldup(std::uint32_t status, std::uint32_t attributes) {
  using namespace spool_printer;
  if (Has(status, kPaused)) return kSaysPaused;
  if (Has(attributes, kAttributeWorkOffline)) return kSaysWorkOffline;
  if (Has(status, kPaperOut) || Has(status, kPaperProblem)) return kSaysPaperOut;
  if (Has(status, kOffline) || Has(status, kNotAvailable)) return kSaysOffline;
  if (Has(status, kPaperJam) || Has(status, kDoorOpen) || Has(status, kUserIntervention)) {
    return kSaysNeedsAttention;
  }
  if (Has(status, kError)) return kSaysReportsError;
  return {};
}

std::string JobHoldup(std::uint32_t status) {
  using namespace spool_job;
  if (Has(status, kPaperOut)) return kSaysPaperOut;
  if (Has(status, kOffline)) return kSaysOffline;
  if (Has(status, kUserIntervention)) return kSaysNeedsAttention;
  if (Has(status, kBlockedDevq)) return kSaysQueueBlocked;
  if (Has(status, kError)) return kSaysReportsError;
  if (Has(status, kPaused)) return kSaysJobPaused;
  return {};
}

}  // namespace

std::string PrinterRefusal(std::uint32_t printerStatus, std::uint32_t printerAttributes) {
  // Only what keeps every job in the queue by the operator's own choice; a printer out of paper
  // may be refilled within the deadline, and is followed like any other.
  if (Has(printerStatus, spool_printer::kPaused)) return kSaysPaused;
  if (Has(printerAttributes, spool_printer::kAttributeWorkOffline)) return kSaysWorkOffline;
  return {};
}

std::string PrinterListState(std::uint32_t printerStatus, std::uint32_t printerAttributes) {
  std::string text;
  if (Has(printerStatus, spool_printer::kPaused)) text = kListPaused;
  if (Has(printerStatus, spool_printer::kOffline) ||
      Has(printerAttributes, spool_printer::kAttributeWorkOffline)) {
    if (!text.empty()) text += ", ";
    text += kListOffline;
  }
  return text.empty() ? text : " (" + text + ")";
}

std::string SpoolJobFollower::Holdup(const SpoolObservation& observation) const {
  if (observation.job == SpoolObservation::Job::NoAnswer) return kSaysNoAnswer;
  // The job's own bits come from the port monitor as it delivers; the printer's are the queue's.
  std::string holdup = JobHoldup(observation.jobStatus);
  if (holdup.empty() && observation.printerStatus) {
    holdup = PrinterHoldup(*observation.printerStatus, observation.printerAttributes);
  }
  return holdup;
}

SpoolJobStep SpoolJobFollower::Observe(const SpoolObservation& observation) {
  using Verdict = SpoolJobStep::Verdict;
  switch (observation.job) {
    case SpoolObservation::Job::Listed:
      seen_ = true;
      if (Has(observation.jobStatus, spool_job::kPrinted) ||
          Has(observation.jobStatus, spool_job::kComplete)) {
        return {Verdict::Printed, {}, {}};
      }
      // Someone deleted it in the queue window: when it leaves, it was not printed.
      if (Has(observation.jobStatus, spool_job::kDeleting) ||
          Has(observation.jobStatus, spool_job::kDeleted)) {
        deleting_ = true;
      }
      break;
    case SpoolObservation::Job::NotListed:
      if (deleting_) {
        return {Verdict::Failed,
                "o trabalho da etiqueta foi cancelado na fila da impressora " + printer_,
                {}};
      }
      // A job the spooler had and no longer has went to the printer: the spooler keeps a job
      // that cannot be delivered.
      if (seen_) return {Verdict::Printed, {}, {}};
      break;
    case SpoolObservation::Job::NoAnswer:
      break;
  }
  lastHoldup_ = Holdup(observation);
  SpoolJobStep step;
  if (!lastHoldup_.empty() && told_.insert(lastHoldup_).second) {
    step.notice = lastHoldup_ == kSaysNoAnswer
                      ? std::string(kSaysNoAnswer) + "; a etiqueta para a impressora " + printer_ +
                            " está aguardando"
                      : "a impressora " + printer_ + " " + lastHoldup_;
  }
  return step;
}

std::string SpoolJobFollower::GiveUpReason(const std::string& late, bool cancelled) const {
  std::string reason = "a impressora " + printer_ + " não imprimiu a etiqueta " + late;
  if (!lastHoldup_.empty()) reason += " (" + lastHoldup_ + ")";
  return reason + (cancelled ? kCancelled : kReasonJobNotCancelled);
}

}  // namespace kalvero
