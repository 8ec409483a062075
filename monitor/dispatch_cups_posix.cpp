#include "monitor/dispatch_cups_posix.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "monitor/cups_posix.h"

namespace kalvero {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

// IPP job states (RFC 8011, "job-state").
constexpr int kJobPending = 3;
constexpr int kJobHeld = 4;
constexpr int kJobProcessing = 5;
constexpr int kJobStopped = 6;
constexpr int kJobCanceled = 7;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;

constexpr char kAttributeJobState[] = "job-state";
constexpr char kAttributeStateMessage[] = "job-printer-state-message";
constexpr char kOptionAccepting[] = "printer-is-accepting-jobs";
constexpr char kOptionPrinterState[] = "printer-state";
// The printer-state of a paused (disabled) queue: its jobs wait until someone resumes it.
constexpr char kPrinterStopped[] = "5";
constexpr char kValueFalse[] = "false";
// Any host: the scheduler finds the job by the number in the path.
constexpr char kJobUriHost[] = "localhost";

constexpr char kReasonLabelGone[] = "a etiqueta sumiu antes da impressão";
constexpr char kReasonLabelUnreadable[] = "não foi possível ler a etiqueta";
constexpr char kReasonNoQueue[] = "nenhuma fila de impressão foi indicada depois de \"cups:\"";
constexpr char kReasonServiceDown[] = "o serviço de impressão (CUPS) não responde";

// What a job still waiting was doing, for the reason of a deadline that passed.
struct JobState {
  int state = kJobPending;
  bool queuePaused = false;
  std::string message;
  bool known = false;
};

std::string Quoted(const std::string& queue) {
  return "\"" + queue + "\"";
}

std::string LastError() {
  const char* text = cupsLastErrorString();
  return text ? text : "";
}

std::optional<JobState> AskJobState(http_t* http, int job) {
  cups::IppMessage request(ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES));
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, kJobUriHost, ippPort(),
                   "/jobs/%d", job);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const kWanted[] = {kAttributeJobState, kAttributeStateMessage};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kWanted)), nullptr, kWanted);
  // cupsDoRequest takes the request over.
  const cups::IppMessage response(cupsDoRequest(http, request.release(), "/"));
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return std::nullopt;
  ipp_attribute_t* state = ippFindAttribute(response.get(), kAttributeJobState, IPP_TAG_ENUM);
  if (!state) return std::nullopt;
  JobState result;
  result.known = true;
  result.state = ippGetInteger(state, 0);
  if (ipp_attribute_t* message =
          ippFindAttribute(response.get(), kAttributeStateMessage, IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(message, 0, nullptr)) result.message = text;
  }
  return result;
}

std::string Waiting(const JobState& job) {
  if (!job.known) return "sem resposta do serviço de impressão";
  if (job.queuePaused) return "a fila está pausada";
  switch (job.state) {
    case kJobHeld:
      return "o trabalho está retido na fila";
    case kJobProcessing:
      return job.message.empty() ? "a impressora não terminou de receber a etiqueta"
                                 : "a impressora não terminou: " + job.message;
    case kJobStopped:
      return "o trabalho está parado";
    default:
      return "o trabalho ficou pendente na fila";
  }
}

// True when the queue is paused now: the likeliest reason for a job that never started.
bool QueuePaused(http_t* http, const char* queue) {
  const cups::Destination dest(cupsGetNamedDest(http, queue, nullptr));
  if (!dest) return false;
  const char* state = cupsGetOption(kOptionPrinterState, dest->num_options, dest->options);
  return state && std::string_view(state) == kPrinterStopped;
}

// The result of a job that has ended; none while it still waits or prints.
std::optional<DispatchResult> EndOf(const JobState& job, const std::string& queue) {
  if (!job.known) return std::nullopt;
  switch (job.state) {
    case kJobCompleted:
      return DispatchResult{DispatchOutcome::Printed, {}};
    case kJobCanceled:
      return DispatchResult{DispatchOutcome::Failed, "a impressão foi cancelada na fila " + queue};
    case kJobAborted:
      return DispatchResult{DispatchOutcome::Failed,
                            "a fila " + queue + " desistiu da impressão" +
                                (job.message.empty() ? "" : ": " + job.message)};
    default:
      return std::nullopt;
  }
}

// Gives up a job that must not print later. True when CUPS confirmed it.
bool CancelJob(const std::string& queue, int job) {
  // A fresh connection: the one in use may be in the middle of sending the document.
  const cups::Connection http = cups::Connect();
  return http && cupsCancelJob2(http.get(), queue.c_str(), job, 0) == IPP_STATUS_OK;
}

DispatchResult Cancelled(const std::string& queue, int job, const std::string& reason) {
  if (CancelJob(queue, job)) return {DispatchOutcome::Failed, reason};
  return {DispatchOutcome::Failed,
          reason + "; o trabalho não pôde ser cancelado e ainda pode ser impresso"};
}

// Sends the label and follows its job on the calling (worker) thread.
DispatchResult PrintThroughQueue(const std::filesystem::path& file,
                                 const CupsDispatcherOptions& options,
                                 const std::stop_token& stop) {
  const std::string queue = Quoted(options.queue);
  // CUPS takes an empty name for its default queue: a target that names no queue must not print
  // on whichever printer happens to be the default.
  if (options.queue.empty()) return {DispatchOutcome::NotStarted, kReasonNoQueue};
  std::ifstream label(file, std::ios::binary);
  if (!label) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return {DispatchOutcome::Gone, kReasonLabelGone};
    return {DispatchOutcome::Failed, kReasonLabelUnreadable};
  }
  std::error_code sizeError;
  if (std::filesystem::file_size(file, sizeError) == 0 && !sizeError) {
    // CUPS refuses a job without data; say why in the user's words.
    return {DispatchOutcome::Failed,
            "a etiqueta está vazia: a fila " + queue + " não aceita um trabalho sem dados"};
  }

  const cups::ServerChoice server(options.server);
  const cups::Connection http = cups::Connect();
  if (!http) return {DispatchOutcome::NotStarted, kReasonServiceDown};

  const cups::Destination dest(cupsGetNamedDest(http.get(), options.queue.c_str(), nullptr));
  if (!dest) {
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      return {DispatchOutcome::NotStarted, kReasonServiceDown};
    }
    return {DispatchOutcome::NotStarted, "a fila de impressão " + queue + " não existe"};
  }
  const char* accepting = cupsGetOption(kOptionAccepting, dest->num_options, dest->options);
  if (accepting && std::string_view(accepting) == kValueFalse) {
    return {DispatchOutcome::NotStarted, "a fila " + queue + " não está aceitando trabalhos"};
  }

  const std::string title = file.filename().string();
  const int job = cupsCreateJob(http.get(), dest->name, title.c_str(), 0, nullptr);
  if (job == 0) {
    return {DispatchOutcome::NotStarted, "a fila " + queue + " recusou a etiqueta: " + LastError()};
  }
  if (cupsStartDocument(http.get(), dest->name, job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    return Cancelled(dest->name, job, "a fila " + queue + " recusou a etiqueta: " + LastError());
  }
  std::vector<char> buffer(kChunkSize);
  while (label) {
    label.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(label.gcount());
    if (got > 0 && cupsWriteRequestData(http.get(), buffer.data(), got) != HTTP_STATUS_CONTINUE) {
      return Cancelled(dest->name, job, "a etiqueta não chegou inteira à fila " + queue);
    }
    if (stop.stop_requested()) {
      return Cancelled(dest->name, job, "a etiqueta não chegou inteira à fila " + queue);
    }
  }
  if (!label.eof()) return Cancelled(dest->name, job, kReasonLabelUnreadable);
  if (cupsFinishDocument(http.get(), dest->name) > IPP_STATUS_OK_CONFLICTING) {
    return Cancelled(dest->name, job,
                     "a fila " + queue + " não aceitou a etiqueta: " + LastError());
  }

  // Accepted is not printed: follow the job until it ends. A stop request still asks once more,
  // so a job that completed meanwhile counts as printed rather than cancelled.
  std::mutex mutex;
  std::condition_variable_any pause;
  JobState last;
  std::chrono::milliseconds interval = options.jobStatePoll;
  for (;;) {
    if (const std::optional<JobState> now = AskJobState(http.get(), job)) last = *now;
    if (std::optional<DispatchResult> ended = EndOf(last, queue)) return *std::move(ended);
    if (stop.stop_requested()) break;
    std::unique_lock lock(mutex);
    pause.wait_for(lock, stop, interval, [] { return false; });
    interval = std::min(interval * 2, std::max(options.jobStatePoll, kJobStatePollLimit));
  }
  last.queuePaused = QueuePaused(http.get(), dest->name);
  return Cancelled(dest->name, job, Waiting(last));
}

}  // namespace

DispatchResult CupsDispatcher::Dispatch(const std::filesystem::path& file) {
  const CupsDispatcherOptions& options = options_;
  const WorkOutcome outcome = RunWhileEventsRun(
      ui_, options_.deadlines,
      [&file, &options](std::stop_token stop) { return PrintThroughQueue(file, options, stop); });
  const std::string queue = Quoted(options_.queue);
  // A job found completed as the wait gave up was printed all the same.
  if (outcome.end == WorkEnd::Finished || outcome.result.outcome == DispatchOutcome::Printed) {
    return outcome.result;
  }
  if (outcome.end == WorkEnd::TimedOut) {
    return {DispatchOutcome::Failed, "a fila " + queue + " não imprimiu a etiqueta em " +
                                         DurationText(options_.deadlines.copyTimeout) + " (" +
                                         outcome.result.reason + ")"};
  }
  return {DispatchOutcome::Failed, "a fila " + queue + " não imprimiu a etiqueta em " +
                                       DurationText(options_.deadlines.endGrace) +
                                       " depois do pedido para sair (" + outcome.result.reason +
                                       ")"};
}

}  // namespace kalvero
