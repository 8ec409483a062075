#include "monitor/spooler_dispatch_win.h"

#include <windows.h>
#include <winspool.h>

#include <exception>
#include <thread>
#include <vector>

#include "monitor/dispatch_win.h"
#include "support/handle_win.h"
#include "monitor/printer_target.h"
#include "support/utf16_win.h"

namespace kalvero {

namespace {

// The label is read and handed to the spooler in pieces of this size.
constexpr DWORD kChunkSize = 64 * 1024;
// The spooler's datatype that passes bytes to the port untouched.
constexpr wchar_t kRawDatatype[] = L"RAW";

constexpr char kReasonGone[] = "a etiqueta sumiu antes da impressão";
constexpr char kReasonUnreadable[] = "não foi possível ler a etiqueta";
constexpr char kReasonNoThread[] = "não foi possível iniciar o trabalho de impressão";

void ClosePrinterHandle(HANDLE printer) {
  ::ClosePrinter(printer);
}
using PrinterHandle = UniqueHandle<HANDLE, ClosePrinterHandle, handle_detail::NoHandle>;

std::string ErrorCode(DWORD code) {
  return " (erro " + std::to_string(code) + ")";
}

// One job, shared by the waiting thread and the thread that runs it: whichever ends last frees it.
struct SpoolJob {
  std::wstring printer;
  std::string shownPrinter;
  std::filesystem::path file;
  std::shared_ptr<JobSlot> slot;
  Handle done;
  DispatchResult result;
};

DispatchResult Spool(const SpoolJob& job) {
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
            "não foi possível abrir a impressora " + job.shownPrinter + ErrorCode(code)};
  }
  PrinterHandle printer(opened);

  std::wstring documentName = job.file.filename().wstring();
  DOC_INFO_1W document{documentName.data(), nullptr, const_cast<LPWSTR>(kRawDatatype)};
  if (StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&document)) == 0) {
    return {DispatchOutcome::NotStarted,
            "a impressora " + job.shownPrinter + " recusou o trabalho" + ErrorCode(GetLastError())};
  }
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
                "a impressora " + job.shownPrinter + " não aceitou os dados" + ErrorCode(code)};
      }
      done += written;
    }
  }
  in.reset();
  // Where the spooler delivers to the port, and where a port that fails shows.
  if (!EndDocPrinter(printer.get())) {
    return {DispatchOutcome::Failed, "a impressora " + job.shownPrinter +
                                         " não concluiu o trabalho" + ErrorCode(GetLastError())};
  }
  return {DispatchOutcome::Printed, {}};
}

void RunJob(const std::shared_ptr<SpoolJob>& job) {
  try {
    job->result = Spool(*job);
  } catch (const std::exception&) {
    // Nothing may leave the job's thread; the label is not printed for sure.
    job->result = {DispatchOutcome::Failed, kReasonNoThread};
  }
  job->slot->Release();
  SetEvent(job->done.get());
}

enum class WaitResult { Ended, GivenUp };

WaitResult WaitWhilePumping(HANDLE done, UiThread& ui, DispatchDeadline& deadline) {
  for (;;) {
    const std::chrono::milliseconds left = deadline.Remaining();
    if (left.count() == 0) {
      // A job that ended while this thread was held elsewhere is judged by its own result.
      return WaitForSingleObject(done, 0) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                           : WaitResult::GivenUp;
    }
    const DWORD wait = MsgWaitForMultipleObjectsEx(1, &done, static_cast<DWORD>(left.count()),
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (wait == WAIT_OBJECT_0) return WaitResult::Ended;
    if (wait == WAIT_OBJECT_0 + 1) {
      ui.ProcessMessages();
    } else if (wait == WAIT_FAILED) {
      return WaitForSingleObject(done, 0) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                           : WaitResult::GivenUp;
    }
  }
}

}  // namespace

SpoolerDispatcher::SpoolerDispatcher(UiThread& ui, std::string printer,
                                     SpoolerDispatcherOptions options)
    : ui_(ui), printer_(std::move(printer)), options_(std::move(options)) {
  if (!options_.slot) options_.slot = std::make_shared<JobSlot>();
}

bool SpoolerDispatcher::IsBeingWritten(const std::filesystem::path& file) {
  return IsOpenForWriting(file);
}

DispatchResult SpoolerDispatcher::Dispatch(const std::filesystem::path& file) {
  const std::string shown = QuotedPrinterName(printer_);
  if (!options_.slot->TryTake()) {
    return {DispatchOutcome::Refused,
            "o trabalho anterior ainda não terminou no spooler do Windows"};
  }
  auto job = std::make_shared<SpoolJob>();
  job->printer = Widen(printer_);
  job->shownPrinter = shown;
  job->file = file;
  job->slot = options_.slot;
  job->done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!job->done) {
    options_.slot->Release();
    return {DispatchOutcome::NotStarted, kReasonNoThread};
  }
  DispatchDeadline deadline(ui_, options_.timeout, options_.endGrace);
  try {
    std::thread([job] { RunJob(job); }).detach();
  } catch (const std::exception&) {
    options_.slot->Release();
    return {DispatchOutcome::NotStarted, kReasonNoThread};
  }
  if (WaitWhilePumping(job->done.get(), ui_, deadline) == WaitResult::GivenUp) {
    return {DispatchOutcome::Failed, deadline.GiveUpReason("a impressora " + shown)};
  }
  return job->result;
}

}  // namespace kalvero
