#include "printers/cups_posix.h"
#include "printers/target.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "printers/cups_connection_posix.h"
#include "printers/reasons.h"
#include "support/stop_wait.h"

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
constexpr char kAttributeAccepting[] = "printer-is-accepting-jobs";
constexpr char kAttributePrinterState[] = "printer-state";
constexpr char kAttributeJobId[] = "job-id";
constexpr char kAttributeStatusMessage[] = "status-message";
// The printer-state of a paused (disabled) queue: its jobs wait until someone resumes it.
constexpr int kPrinterStopped = 5;
// Any host: the scheduler finds the job by the number in the path.
constexpr char kJobUriHost[] = "localhost";

constexpr char kReasonNoQueue[] = "nenhuma fila de impressão foi indicada depois de \"cups:\"";
constexpr char kReasonServiceDown[] = "o serviço de impressão (CUPS) não responde";

constexpr char kReasonSchedulerStopped[] =
    "o serviço de impressão parou durante a impressão; a etiqueta pode ter saído: confira antes de "
    "imprimir de novo";
constexpr char kReasonMayStillPrint[] =
    "; o trabalho não pôde ser cancelado e ainda pode ser impresso";

using Clock = std::chrono::steady_clock;

// The requests after the wait gave up (the job's and the queue's state, the cancel) each wait at
// most this long: the scheduler already had its chance, and the end of the program waits for
// them.
constexpr std::chrono::milliseconds kFinalRequestTimeout{2000};
// A silent scheduler is asked again at least this often, so a restart is seen soon after it.
constexpr std::chrono::milliseconds kReconnectPause{250};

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

std::string QueueSubject(const std::string& queue) {
  return TargetSubject(CupsQueue{queue});
}

std::string LastError() {
  const char* text = cupsLastErrorString();
  return text ? text : "";
}

// The calling thread's connection to the scheduler, whose every request gives up at its own
// deadline and, unless told otherwise, when the label is given up. libcups waits on its socket in
// slices and asks KeepWaiting between them. Made, used and dropped on one thread; not movable,
// since libcups holds its address.
class SchedulerLink {
 public:
  SchedulerLink(std::stop_token stop, const Deadline& label)
      : stop_(std::move(stop)), label_(label) {}
  SchedulerLink(const SchedulerLink&) = delete;
  SchedulerLink& operator=(const SchedulerLink&) = delete;

  // The connection for the next request, which may last `timeout`; null when the scheduler does
  // not take a connection. `stopEndsIt` false keeps the request going after a stop request (the
  // last requests of a job given up).
  http_t* ForRequest(std::chrono::milliseconds timeout, bool stopEndsIt = true) {
    StartRequest(timeout, stopEndsIt);
    if (!http_) {
      http_ = cups::Connect(timeout);
      if (!http_) return nullptr;
      httpSetTimeout(http_.get(), std::chrono::duration<double>(kStopSlice).count(),
                     &SchedulerLink::KeepWaiting, this);
    }
    return http_.get();
  }
  // The next request on the connection in hand (one step of sending the document) may last
  // `timeout`.
  void StartRequest(std::chrono::milliseconds timeout, bool stopEndsIt = true) {
    deadline_ = Clock::now() + timeout;
    stopEndsIt_ = stopEndsIt;
  }
  // After a request the scheduler did not answer: the next request connects again, so a
  // restarted scheduler is reached.
  void Drop() { http_.reset(); }

 private:
  // Called by libcups from inside a request on this thread; never throws.
  static int KeepWaiting(http_t*, void* data) noexcept {
    const auto* link = static_cast<const SchedulerLink*>(data);
    if (link->stopEndsIt_ && GivenUp(link->stop_, link->label_)) return 0;
    return Clock::now() < link->deadline_ ? 1 : 0;
  }

  std::stop_token stop_;
  const Deadline& label_;
  cups::Connection http_;
  Clock::time_point deadline_ = Clock::now();
  bool stopEndsIt_ = true;
};

// What the scheduler answered to one request.
struct Reply {
  // The IPP answer; null when none came.
  cups::IppMessage message;
  // True when the scheduler never answered (refused or closed connection, the request's time ran
  // out, a server error); false without a message when it refused the request at the HTTP level
  // (authentication and the like).
  bool silent = false;
  // The answer's IPP status and its text (for a refusal at the HTTP level, that status's text).
  ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
  std::string text;

  bool Refused() const { return !silent && (!message || status > IPP_STATUS_OK_CONFLICTING); }
};

// A request that got no IPP answer, by the HTTP status it ended with.
Reply Unanswered(http_status_t status) {
  const bool silent =
      status == HTTP_STATUS_ERROR ||
      (status >= HTTP_STATUS_SERVER_ERROR && status < HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED);
  return {.message = nullptr,
          .silent = silent,
          .status = IPP_STATUS_ERROR_INTERNAL,
          .text = httpStatus(status)};
}

// ippReadIO's reader: all of `length`, or what came before the answer ended or its wait gave up.
// httpRead2 waits in the connection's slices and asks KeepWaiting between them.
ssize_t ReadAnswerPart(void* http, ipp_uchar_t* buffer, size_t length) noexcept {
  std::size_t total = 0;
  while (total < length) {
    const ssize_t got = httpRead2(static_cast<http_t*>(http),
                                  reinterpret_cast<char*>(buffer) + total, length - total);
    if (got <= 0) return total > 0 ? static_cast<ssize_t>(total) : got;
    total += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(total);
}

// The answer to the request just sent on `http`. libcups' own reading (cupsGetResponse, and so
// cupsDoRequest and cupsFinishDocument) waits a single slice of the connection's timeout for each
// part of the answer's IPP content and gives up without asking KeepWaiting: a scheduler that sends
// the header and then its content a slice later, as a busy one does on a loaded machine, lost the
// answer, and a label taken whole was counted as not sent. Here every wait asks.
Reply ReadReply(http_t* http) {
  http_status_t status = HTTP_STATUS_CONTINUE;
  // httpUpdate has nothing to read once the connection waits for a new request.
  while (status == HTTP_STATUS_CONTINUE && httpGetState(http) != HTTP_STATE_WAITING) {
    status = httpUpdate(http);
  }
  if (status != HTTP_STATUS_OK) {
    if (status != HTTP_STATUS_ERROR && status != HTTP_STATUS_CONTINUE) httpFlush(http);
    return Unanswered(status == HTTP_STATUS_CONTINUE ? HTTP_STATUS_ERROR : status);
  }
  cups::IppMessage answer(ippNew());
  // Blocking: ippReadIO reads until the attributes end.
  if (ippReadIO(http, &ReadAnswerPart, 1, nullptr, answer.get()) != IPP_STATE_DATA) {
    return Unanswered(HTTP_STATUS_ERROR);
  }
  // What may follow the attributes (the last chunk of an answer sent in chunks) goes, so the
  // connection takes the next request.
  if (httpGetState(http) != HTTP_STATE_WAITING) httpFlush(http);
  const ipp_status_t code = ippGetStatusCode(answer.get());
  ipp_attribute_t* message = ippFindAttribute(answer.get(), kAttributeStatusMessage, IPP_TAG_TEXT);
  const char* text = message ? ippGetString(message, 0, nullptr) : nullptr;
  return {.message = std::move(answer),
          .silent = false,
          .status = code,
          .text = text ? text : ippErrorString(code)};
}

// Sends `request` about `resource` on `http` and reads the answer.
Reply Exchange(http_t* http, const cups::IppMessage& request, const char* resource) {
  const http_status_t sent =
      cupsSendRequest(http, request.get(), resource, ippLength(request.get()));
  if (sent != HTTP_STATUS_CONTINUE && sent != HTTP_STATUS_OK) return Unanswered(sent);
  return ReadReply(http);
}

// The answer to a request; `silent` when the scheduler gave none, `lost` when it no longer
// knows the job.
struct JobAnswer {
  bool silent = false;
  bool lost = false;
  JobState job;
};

std::string JobUri(int job) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, kJobUriHost, ippPort(),
                   "/jobs/%d", job);
  return uri;
}

// A request about the object at `uri` ("job-uri" or "printer-uri" names its kind), from this user.
cups::IppMessage RequestFor(ipp_op_t operation, const char* uriKind, const std::string& uri) {
  cups::IppMessage request(ippNewRequest(operation));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, uriKind, nullptr, uri.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

cups::IppMessage JobRequest(ipp_op_t operation, int job) {
  return RequestFor(operation, "job-uri", JobUri(job));
}

// Only these attributes in the answer.
template <std::size_t N>
void AskOnlyFor(const cups::IppMessage& request, const char* const (&wanted)[N]) {
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(N), nullptr, wanted);
}

JobAnswer AskJobState(SchedulerLink& link, int job, std::chrono::milliseconds timeout,
                      bool stopEndsIt = true) {
  http_t* http = link.ForRequest(timeout, stopEndsIt);
  if (!http) return {.silent = true, .lost = false, .job = {}};
  cups::IppMessage request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, job);
  static const char* const kWanted[] = {kAttributeJobState, kAttributeStateMessage};
  AskOnlyFor(request, kWanted);
  const Reply reply = Exchange(http, request, "/");
  if (reply.silent) {
    link.Drop();
    return {.silent = true, .lost = false, .job = {}};
  }
  if (!reply.message) return {};
  if (reply.status == IPP_STATUS_ERROR_NOT_FOUND) return {.lost = true, .job = {}};
  if (reply.Refused()) return {};
  ipp_t* response = reply.message.get();
  ipp_attribute_t* state = ippFindAttribute(response, kAttributeJobState, IPP_TAG_ENUM);
  if (!state) return {};
  JobAnswer answer;
  answer.job.known = true;
  answer.job.state = ippGetInteger(state, 0);
  if (ipp_attribute_t* message = ippFindAttribute(response, kAttributeStateMessage, IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(message, 0, nullptr)) answer.job.message = text;
  }
  return answer;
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

// What the scheduler says of a queue. libcups' own look-up (cupsGetNamedDest) is not used: when
// the scheduler hangs it ignores the request's deadline and waits minutes.
struct QueueAnswer {
  bool silent = false;
  bool found = false;
  bool accepting = true;
  bool paused = false;
};

std::string QueueUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, kJobUriHost, ippPort(),
                   "/printers/%s", queue.c_str());
  return uri;
}

QueueAnswer AskQueue(SchedulerLink& link, const std::string& queue,
                     std::chrono::milliseconds timeout, bool stopEndsIt = true) {
  http_t* http = link.ForRequest(timeout, stopEndsIt);
  if (!http) return {.silent = true};
  cups::IppMessage request =
      RequestFor(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", QueueUri(queue));
  static const char* const kWanted[] = {kAttributeAccepting, kAttributePrinterState};
  AskOnlyFor(request, kWanted);
  const Reply reply = Exchange(http, request, "/");
  if (reply.silent) {
    link.Drop();
    return {.silent = true};
  }
  if (reply.Refused()) return {};
  ipp_t* response = reply.message.get();
  QueueAnswer answer{.found = true};
  if (ipp_attribute_t* accepting =
          ippFindAttribute(response, kAttributeAccepting, IPP_TAG_BOOLEAN)) {
    answer.accepting = ippGetBoolean(accepting, 0) != 0;
  }
  if (ipp_attribute_t* state = ippFindAttribute(response, kAttributePrinterState, IPP_TAG_ENUM)) {
    answer.paused = ippGetInteger(state, 0) == kPrinterStopped;
  }
  return answer;
}

// A new job on `queue`: the answer, and the job's number (0 when refused or unanswered).
// libcups' cupsCreateJob looks the queue up first, with the same wait as cupsGetNamedDest.
struct NewJob {
  Reply reply;
  int id = 0;
};

NewJob CreateJob(http_t* http, const std::string& queue, const std::string& title) {
  cups::IppMessage request = RequestFor(IPP_OP_CREATE_JOB, "printer-uri", QueueUri(queue));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  NewJob created{.reply = Exchange(http, request, "/")};
  if (created.reply.Refused() || created.reply.silent) return created;
  ipp_attribute_t* id =
      ippFindAttribute(created.reply.message.get(), kAttributeJobId, IPP_TAG_INTEGER);
  if (id) created.id = ippGetInteger(id, 0);
  return created;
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

enum class CancelEnd { Confirmed, Refused, NoAnswer };

// Gives up a job that must not print later, on a fresh connection: the one in use may be in the
// middle of sending the document, or dead.
CancelEnd CancelJob(SchedulerLink& link, int job) {
  link.Drop();
  http_t* http = link.ForRequest(kFinalRequestTimeout, false);
  if (!http) return CancelEnd::NoAnswer;
  const Reply reply = Exchange(http, JobRequest(IPP_OP_CANCEL_JOB, job), "/jobs/");
  if (reply.silent) return CancelEnd::NoAnswer;
  return reply.message && reply.status == IPP_STATUS_OK ? CancelEnd::Confirmed : CancelEnd::Refused;
}

// A job given up at a deadline or a refusal: cancelled, or said to be able to print still.
DispatchResult Cancelled(SchedulerLink& link, int job, const std::string& reason) {
  if (CancelJob(link, job) == CancelEnd::Confirmed) return {DispatchOutcome::Failed, reason};
  return {DispatchOutcome::Failed, reason + kReasonMayStillPrint};
}

// The document could not be sent whole after the job was created. Cancelled when the scheduler
// still answers, so a part of a label never prints; when it does not, it may print whatever it
// got, or all of it after a restart.
DispatchResult SendBroken(SchedulerLink& link, int job, const std::string& reason) {
  switch (CancelJob(link, job)) {
    case CancelEnd::Confirmed:
      return {DispatchOutcome::Failed, reason};
    case CancelEnd::Refused:
      return {DispatchOutcome::Failed, reason + kReasonMayStillPrint};
    case CancelEnd::NoAnswer:
      break;
  }
  return {DispatchOutcome::Failed, kReasonSchedulerStopped};
}

// Follows an accepted job until it ends, the scheduler stays silent for the silence limit, or the
// label is given up (then the job is cancelled). Given up, it still asks once more, so a job that
// completed meanwhile counts as printed rather than cancelled.
DispatchResult FollowJob(SchedulerLink& link, const CupsDispatcherOptions& options,
                         const std::string& queue, int job, const std::stop_token& stop,
                         const Deadline& deadline) {
  JobState last;
  Clock::time_point lastAnswer = Clock::now();
  std::chrono::milliseconds interval = options.jobStatePoll;
  for (;;) {
    // A request never outlasts the silence limit, so the limit holds to within a wait slice.
    const auto silenceLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
        lastAnswer + options.schedulerSilenceLimit - Clock::now());
    const JobAnswer answer =
        AskJobState(link, job, std::min(std::max(silenceLeft, kStopSlice), options.requestTimeout));
    // An answer cut short by the label's end says nothing: the last look below asks again.
    if (GivenUp(stop, deadline)) break;
    if (!answer.silent) {
      lastAnswer = Clock::now();
      // The scheduler keeps ended jobs for its history, so a job it no longer knows was lost
      // with a scheduler that stopped and came back without its records; it may have printed.
      if (answer.lost) return {DispatchOutcome::Failed, kReasonSchedulerStopped};
      if (answer.job.known) last = answer.job;
      if (std::optional<DispatchResult> ended = EndOf(last, queue)) return *std::move(ended);
    } else if (Clock::now() - lastAnswer >= options.schedulerSilenceLimit) {
      return {DispatchOutcome::Failed, kReasonSchedulerStopped};
    }
    const std::chrono::milliseconds wait =
        answer.silent ? std::min(interval, kReconnectPause) : interval;
    WaitUnlessStopped(std::min(wait, deadline.Remaining()), stop);
    interval = std::min(interval * 2, std::max(options.jobStatePoll, kJobStatePollLimit));
  }
  const JobAnswer answer = AskJobState(link, job, kFinalRequestTimeout, false);
  if (answer.silent) {
    // What the job was doing before the scheduler fell silent is no longer known.
    last.known = false;
  } else {
    if (answer.lost) return {DispatchOutcome::Failed, kReasonSchedulerStopped};
    if (answer.job.known) last = answer.job;
    if (std::optional<DispatchResult> ended = EndOf(last, queue)) return *std::move(ended);
    last.queuePaused = AskQueue(link, options.queue, kFinalRequestTimeout, false).paused;
  }
  return Cancelled(link, job, Waiting(last));
}

// Sends the label and follows its job.
DispatchResult PrintThroughQueue(const std::filesystem::path& file,
                                 const CupsDispatcherOptions& options, const std::stop_token& stop,
                                 const Deadline& deadline) {
  const std::string queue = Quoted(options.queue);
  // CUPS takes an empty name for its default queue: a target that names no queue must not print
  // on whichever printer happens to be the default.
  if (options.queue.empty()) return {DispatchOutcome::NotStarted, kReasonNoQueue};
  std::ifstream label(file, std::ios::binary);
  if (!label) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return {DispatchOutcome::Gone, kReasonGone};
    return {DispatchOutcome::Failed, kReasonUnreadable};
  }
  std::error_code sizeError;
  if (std::filesystem::file_size(file, sizeError) == 0 && !sizeError) {
    // CUPS refuses a job without data; say why in the user's words.
    return {DispatchOutcome::Failed,
            "a etiqueta está vazia: a fila " + queue + " não aceita um trabalho sem dados"};
  }

  const cups::ServerChoice server(options.server);
  SchedulerLink link(stop, deadline);
  // Until the job exists nothing was sent: a silent scheduler means the label was not started.
  const QueueAnswer target = AskQueue(link, options.queue, options.requestTimeout);
  if (target.silent) return {DispatchOutcome::NotStarted, kReasonServiceDown};
  if (!target.found) {
    return {DispatchOutcome::NotStarted, "a fila de impressão " + queue + " não existe"};
  }
  if (!target.accepting) {
    return {DispatchOutcome::NotStarted, "a fila " + queue + " não está aceitando trabalhos"};
  }

  const std::string title = file.filename().string();
  http_t* http = link.ForRequest(options.requestTimeout);
  if (!http) return {DispatchOutcome::NotStarted, kReasonServiceDown};
  const NewJob created = CreateJob(http, options.queue, title);
  const int job = created.id;
  if (job == 0) {
    if (created.reply.silent) return {DispatchOutcome::NotStarted, kReasonServiceDown};
    return {DispatchOutcome::NotStarted,
            "a fila " + queue + " recusou a etiqueta: " + created.reply.text};
  }
  // From here on the job exists: each step has the request timeout of its own.
  link.StartRequest(options.requestTimeout);
  if (cupsStartDocument(http, options.queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    return SendBroken(link, job, "a fila " + queue + " recusou a etiqueta: " + LastError());
  }
  const std::string notWhole = "a etiqueta não chegou inteira à fila " + queue;
  std::vector<char> buffer(kChunkSize);
  while (label) {
    label.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(label.gcount());
    link.StartRequest(options.requestTimeout);
    if (got > 0 && cupsWriteRequestData(http, buffer.data(), got) != HTTP_STATUS_CONTINUE) {
      return SendBroken(link, job, notWhole);
    }
    if (GivenUp(stop, deadline)) return Cancelled(link, job, notWhole);
  }
  if (!label.eof()) return Cancelled(link, job, kReasonUnreadable);
  link.StartRequest(options.requestTimeout);
  // The empty chunk that ends the document, then the answer (what cupsFinishDocument does).
  if (httpWrite2(http, "", 0) < 0) return SendBroken(link, job, notWhole);
  const Reply accepted = ReadReply(http);
  if (accepted.silent) return SendBroken(link, job, notWhole);
  if (accepted.Refused()) {
    return Cancelled(link, job, "a fila " + queue + " não aceitou a etiqueta: " + accepted.text);
  }

  // Accepted is not printed: follow the job until it ends.
  return FollowJob(link, options, queue, job, stop, deadline);
}

}  // namespace

DispatchResult CupsDispatcher::Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                        const Deadline& deadline) {
  const CupsDispatcherOptions options = options_;
  const DispatchResult result = PrintThroughQueue(file, options, stop, deadline);
  // A job found completed as its time ran out was printed all the same.
  if (result.outcome == DispatchOutcome::Printed || !GivenUp(stop, deadline)) return result;
  return {DispatchOutcome::Failed, QueueSubject(options.queue) + " não imprimiu a etiqueta " +
                                       deadline.Late() + " (" + result.reason + ")"};
}

std::string CupsDispatcher::Subject() const {
  return QueueSubject(options_.queue);
}

}  // namespace kalvero
