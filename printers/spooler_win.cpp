#include "printers/spooler_win.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "printers/reasons.h"
#include "printers/spooler_handle_win.h"
#include "printers/target.h"
#include "support/handle_win.h"
#include "support/stop_wait.h"
#include "support/utf16_win.h"

namespace kalvero {

// The portable judgement reads the spooler's own bits.
static_assert(spool_job::kPaused == JOB_STATUS_PAUSED && spool_job::kError == JOB_STATUS_ERROR &&
              spool_job::kDeleting == JOB_STATUS_DELETING &&
              spool_job::kOffline == JOB_STATUS_OFFLINE &&
              spool_job::kPaperOut == JOB_STATUS_PAPEROUT &&
              spool_job::kPrinted == JOB_STATUS_PRINTED &&
              spool_job::kDeleted == JOB_STATUS_DELETED &&
              spool_job::kBlockedDevq == JOB_STATUS_BLOCKED_DEVQ &&
              spool_job::kUserIntervention == JOB_STATUS_USER_INTERVENTION &&
              spool_job::kComplete == JOB_STATUS_COMPLETE);
static_assert(spool_printer::kPaused == PRINTER_STATUS_PAUSED &&
              spool_printer::kError == PRINTER_STATUS_ERROR &&
              spool_printer::kPaperJam == PRINTER_STATUS_PAPER_JAM &&
              spool_printer::kPaperOut == PRINTER_STATUS_PAPER_OUT &&
              spool_printer::kPaperProblem == PRINTER_STATUS_PAPER_PROBLEM &&
              spool_printer::kOffline == PRINTER_STATUS_OFFLINE &&
              spool_printer::kNotAvailable == PRINTER_STATUS_NOT_AVAILABLE &&
              spool_printer::kUserIntervention == PRINTER_STATUS_USER_INTERVENTION &&
              spool_printer::kDoorOpen == PRINTER_STATUS_DOOR_OPEN &&
              spool_printer::kAttributeDirect == PRINTER_ATTRIBUTE_DIRECT &&
              spool_printer::kAttributeWorkOffline == PRINTER_ATTRIBUTE_WORK_OFFLINE);

namespace {

// The label is read and handed to the spooler in pieces of this size.
constexpr DWORD kChunkSize = 64 * 1024;
// The spooler's datatype that passes bytes to the port untouched.
constexpr wchar_t kRawDatatype[] = L"RAW";
// The same for drivers of the newer model, which refuse "RAW" and pass this one on unchanged.
constexpr wchar_t kXpsPassDatatype[] = L"XPS_PASS";

// One label's job, as the dispatch follows it.
struct SpoolJob {
  std::wstring printer;
  std::string shownPrinter;
  std::filesystem::path file;
  std::chrono::milliseconds jobPoll{};
  PrinterNoticeSink notice;
  std::stop_token stop;
  const Deadline& deadline;
};

bool StopRequested(const SpoolJob& job) {
  return GivenUp(job.stop, job.deadline);
}

// The printer's status bits and attributes, as PRINTER_INFO_2 has them.
struct PrinterState {
  DWORD status = 0;
  DWORD attributes = 0;
};

std::optional<PrinterState> ReadPrinterState(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return std::nullopt;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return PrinterState{info->Status, info->Attributes};
}

// Whether a GetJob that failed means "no such job": only if the spooler still answers for the
// printer. The error code alone does not say it everywhere (Wine leaves none).
SpoolObservation::Job MissingJob(HANDLE printer, DWORD error) {
  if (error == RPC_S_SERVER_UNAVAILABLE || error == RPC_S_CALL_FAILED) {
    return SpoolObservation::Job::NoAnswer;
  }
  return ReadPrinterState(printer) ? SpoolObservation::Job::NotListed
                                   : SpoolObservation::Job::NoAnswer;
}

// One look at the job and its printer.
SpoolObservation Look(HANDLE printer, DWORD jobId) {
  SpoolObservation seen;
  DWORD needed = 0;
  SetLastError(ERROR_SUCCESS);
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  if (needed == 0) {
    seen.job = MissingJob(printer, GetLastError());
    return seen;
  }
  std::vector<BYTE> buffer(needed);
  SetLastError(ERROR_SUCCESS);
  if (!GetJobW(printer, jobId, 1, buffer.data(), needed, &needed)) {
    seen.job = MissingJob(printer, GetLastError());
    return seen;
  }
  seen.job = SpoolObservation::Job::Listed;
  seen.jobStatus = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status;
  if (const std::optional<PrinterState> state = ReadPrinterState(printer)) {
    seen.printerStatus = state->status;
    seen.printerAttributes = state->attributes;
  }
  return seen;
}

void Tell(const SpoolJob& job, const std::string& text) {
  if (text.empty() || !job.notice) return;
  try {
    job.notice(text);
  } catch (...) {
    // A balloon that cannot be shown changes nothing of the label's fate.
  }
}

// Cancels the job so that it cannot print after its label was filed as failed.
DispatchResult GiveUp(HANDLE printer, DWORD jobId, SpoolJob& job,
                      const SpoolJobFollower& follower) {
  const bool cancelled = SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE) != FALSE;
  return {DispatchOutcome::Failed, follower.GiveUpReason(job.deadline.Late(), cancelled)};
}

// After EndDocPrinter: asks again and again, each time a little later, until the job is judged or
// the waiting side gives up.
DispatchResult Follow(HANDLE printer, DWORD jobId, SpoolJob& job, SpoolJobFollower& follower) {
  for (;;) {
    const SpoolJobStep step = follower.Observe(Look(printer, jobId));
    Tell(job, step.notice);
    switch (step.verdict) {
      case SpoolJobStep::Verdict::Printed:
        return {DispatchOutcome::Printed, {}};
      case SpoolJobStep::Verdict::Failed:
        return {DispatchOutcome::Failed, step.reason};
      case SpoolJobStep::Verdict::Wait:
        break;
    }
    // A job printed just as the deadline passed was still seen first, above.
    if (StopRequested(job)) return GiveUp(printer, jobId, job, follower);
    // Woken early by the stop: one more look before the job is cancelled.
    const std::chrono::milliseconds poll = std::min(follower.NextPoll(), job.deadline.Remaining());
    // The stop is looked at in short steps, never heard through a std::stop_callback: under
    // MinGW (libstdc++ 12) one destroyed while the thread asking to stop still ran it could wait
    // for ever, and the dispatch with it.
    WaitUnlessStopped(poll, job.stop);
  }
}

DWORD StartDocument(HANDLE printer, const std::filesystem::path& file) {
  std::wstring documentName = file.filename().wstring();
  DOC_INFO_1W document{documentName.data(), nullptr, const_cast<LPWSTR>(kRawDatatype)};
  const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document));
  if (jobId != 0 || GetLastError() != ERROR_INVALID_DATATYPE) return jobId;
  document.pDatatype = const_cast<LPWSTR>(kXpsPassDatatype);
  return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document));
}

DispatchResult Spool(SpoolJob& job) {
  // Shared for deleting: a job given up at its deadline must not keep the label from being filed.
  FileHandle in(CreateFileW(job.file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return {DispatchOutcome::Gone, kReasonGone};

  HANDLE opened = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(job.printer.c_str()), &opened, nullptr)) {
    const DWORD code = GetLastError();
    if (code == ERROR_INVALID_PRINTER_NAME) {
      return {DispatchOutcome::NotStarted, "a impressora " + job.shownPrinter + " não existe"};
    }
    return {DispatchOutcome::NotStarted,
            "não foi possível abrir a impressora " + job.shownPrinter + ErrorText(code)};
  }
  PrinterHandle printer(opened);

  // Queued behind a pause nobody means to lift soon, the label would print whenever someone
  // does: on the wrong package.
  const std::optional<PrinterState> state = ReadPrinterState(printer.get());
  if (state) {
    const std::string refusal = PrinterRefusal(state->status, state->attributes);
    if (!refusal.empty()) {
      return {DispatchOutcome::NotStarted, "a impressora " + job.shownPrinter + " " + refusal};
    }
  }
  const bool direct = state && (state->attributes & PRINTER_ATTRIBUTE_DIRECT) != 0;

  const DWORD jobId = StartDocument(printer.get(), job.file);
  if (jobId == 0) {
    return {DispatchOutcome::NotStarted,
            "a impressora " + job.shownPrinter + " recusou o trabalho" + ErrorText(GetLastError())};
  }
  SpoolJobFollower follower(job.shownPrinter, job.jobPoll);
  // The job is in the queue from here on: seen once now, its leaving later means it was sent.
  Tell(job, follower.Observe(Look(printer.get(), jobId)).notice);

  std::vector<char> buffer(kChunkSize);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), kChunkSize, &got, nullptr)) {
      AbortPrinter(printer.get());
      return {DispatchOutcome::Failed, kReasonUnreadable};
    }
    if (got == 0) break;
    for (DWORD done = 0; done < got;) {
      DWORD written = 0;
      if (!WritePrinter(printer.get(), buffer.data() + done, got - done, &written) ||
          written == 0) {
        const DWORD code = GetLastError();
        AbortPrinter(printer.get());
        return {DispatchOutcome::Failed,
                "a impressora " + job.shownPrinter + " não aceitou os dados" + ErrorText(code)};
      }
      done += written;
    }
    if (StopRequested(job)) {
      // AbortPrinter deletes the unfinished job: nothing of it reaches the printer.
      const bool cancelled = AbortPrinter(printer.get()) != FALSE;
      return {DispatchOutcome::Failed, follower.GiveUpReason(job.deadline.Late(), cancelled)};
    }
  }
  in.reset();
  // Where the spooler may deliver to the port, and where a port that fails shows.
  if (!EndDocPrinter(printer.get())) {
    return {DispatchOutcome::Failed, "a impressora " + job.shownPrinter +
                                         " não concluiu o trabalho" + ErrorText(GetLastError())};
  }
  // Without a queue there is no job to follow: the port took every byte.
  if (direct) return {DispatchOutcome::Printed, {}};
  return Follow(printer.get(), jobId, job, follower);
}

}  // namespace

std::string SpoolerDispatcher::Subject() const {
  return TargetSubject(SpoolerPrinter{printer_});
}

DispatchResult SpoolerDispatcher::Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                           const Deadline& deadline) {
  SpoolJob job{Widen(printer_), QuotedPrinterName(printer_), file, options_.jobPoll, notice_, stop,
               deadline};
  try {
    return Spool(job);
  } catch (const std::exception&) {
    // The label is not printed for sure.
    return {DispatchOutcome::Failed, kReasonJobNotStarted};
  }
}

}  // namespace kalvero
