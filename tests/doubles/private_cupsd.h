// A CUPS scheduler of the test's own: its own configuration, spool and socket in a test folder,
// started, killed and restarted by the test, with a "capture" backend that keeps each job's bytes
// in a file. The system's CUPS and /etc/cups are never touched. A queue with a "file:" device
// would report its jobs completed and write nothing, hence the backend.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "printers/cups_connection_posix.h"
#include "support/fd_posix.h"
#include "tests/doubles/fakes.h"

namespace kalvero::testing {

extern "C" char** environ;

class PrivateCupsd {
 public:
  // Where Debian's cups and cups-client packages put the programs.
  static constexpr const char* kCupsd = "/usr/sbin/cupsd";
  static constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
  static constexpr const char* kCupsDisable = "/usr/sbin/cupsdisable";
  static constexpr const char* kCupsReject = "/usr/sbin/cupsreject";
  // cupsd starts every backend through this helper of its ServerBin.
  static constexpr const char* kCupsExec = "/usr/lib/cups/daemon/cups-exec";
  // The capture backend's device URI path that makes it fail, as a broken printer would.
  static constexpr const char* kFailingCapture = "falha";
  // What a slow printer's device URI adds: the seconds it takes before it writes the job.
  static constexpr const char* kPauseQuery = "?pausa=";
  // The file a slow printer makes beside its jobs when it starts one.
  static constexpr const char* kPrintingMark = "-imprimindo";

  // Why the scheduler cannot be had here; empty when it can.
  static std::string Missing() {
    for (const char* program : {kCupsd, kLpadmin, kCupsDisable, kCupsReject, kCupsExec}) {
      if (access(program, X_OK) != 0) {
        return std::string(program) + " is missing (packages cups, cups-client)";
      }
    }
    return {};
  }

  explicit PrivateCupsd(const std::filesystem::path& folder) : folder_(folder) {
    namespace fs = std::filesystem;
    for (const char* sub :
         {"root", "spool", "cache", "state", "log", "bin/backend", "bin/daemon"}) {
      fs::create_directories(folder_ / sub);
    }
    // The backend runs as the unprivileged user "lp" when cupsd runs as root.
    fs::create_directories(Output());
    fs::permissions(Output(), fs::perms::all);
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::create_symlink(kCupsExec, folder_ / "bin/daemon/cups-exec");
    const fs::path backend = folder_ / "bin/backend/capture";
    WriteFile(backend,
              "#!/bin/sh\n"
              "# Without arguments cupsd asks which devices the backend finds.\n"
              "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"capture\"'; exit 0; }\n"
              "uri=${DEVICE_URI#capture:}\n"
              "out=${uri%%\\?*}\n"
              "[ \"${out##*/}\" = " +
                  std::string(kFailingCapture) +
                  " ] && exit 1\n"
                  "# A slow printer: marks that it started, then takes its time.\n"
                  "pause=${uri#\"$out\"}; pause=${pause#\\" +
                  std::string(kPauseQuery) +
                  "}\n"
                  "[ -n \"$pause\" ] && { : > \"$out" +
                  kPrintingMark +
                  "\"; sleep \"$pause\"; }\n"
                  "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$out.$1\"\n");
    fs::permissions(backend, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    // Jobs and queues are written at once (DirtyCleanInterval 0), as a scheduler running for long
    // has them, so they survive a kill; every request goes into the access log, where tests see
    // a client reach a step.
    WriteFile(folder_ / "cupsd.conf", "Listen " + Socket() +
                                          "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                          "DirtyCleanInterval 0\nAccessLogLevel all\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n");
    const std::string f = folder_.string();
    WriteFile(folder_ / "cups-files.conf", "ServerRoot " + f + "/root\nRequestRoot " + f +
                                               "/spool\nCacheDir " + f + "/cache\nStateDir " + f +
                                               "/state\nServerBin " + f + "/bin\nErrorLog " + f +
                                               "/log/error_log\nAccessLog " + f +
                                               "/log/access_log\nPageLog " + f + "/log/page_log\n");
    Start();
  }

  ~PrivateCupsd() { Stop(SIGTERM); }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // The value for CUPS_SERVER (or the dispatcher's server option).
  std::string Socket() const { return (folder_ / "cups.sock").string(); }

  // A raw queue whose printer keeps each job in Output()/<queue>.<job id>.
  void AddQueue(const std::string& queue, const std::vector<std::string>& extra = {}) {
    AddQueueTo(queue, "capture:" + (Output() / queue).string(), extra);
  }
  // A raw queue whose printer fails every job.
  void AddBrokenQueue(const std::string& queue, const std::vector<std::string>& extra = {}) {
    AddQueueTo(queue, "capture:" + (Output() / kFailingCapture).string(), extra);
  }
  void Run(const std::vector<std::string>& command) {
    const pid_t pid = Spawn(command);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw std::runtime_error("failed: " + command.front());
    }
  }

  // A raw queue whose printer takes `seconds` before it keeps each job as AddQueue's does.
  void AddSlowQueue(const std::string& queue, int seconds) {
    AddQueueTo(queue,
               "capture:" + (Output() / queue).string() + kPauseQuery + std::to_string(seconds),
               {});
  }

  // The scheduler dies at once, as after a crash; its printers' backends go on by themselves.
  void Kill() { Stop(SIGKILL); }
  // Starts the scheduler again on the same socket, with the jobs and queues it had; returns once
  // it answers requests.
  void Restart() { Start(); }
  // Starts the scheduler again without its records of the jobs, as one that died before it
  // wrote them down: it no longer knows the job its printer is printing.
  void RestartWithoutJobs() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "spool")) {
      if (entry.path().filename().string().starts_with("c")) std::filesystem::remove(entry.path());
    }
    std::filesystem::remove(folder_ / "cache/job.cache");
    Start();
  }
  // The scheduler hangs: it takes connections and answers nothing until Thaw.
  void Freeze() { kill(pid_, SIGSTOP); }
  void Thaw() { kill(pid_, SIGCONT); }

  // True once the slow printer of `queue` has started a job.
  bool Printing(const std::string& queue) const {
    std::error_code ignored;
    return std::filesystem::exists(Output() / (queue + kPrintingMark), ignored);
  }

  // True once a client has sent a request of `operation` ("Get-Job-Attributes"), answered.
  bool Answered(const std::string& operation) const {
    std::ifstream log(folder_ / "log/access_log");
    for (std::string line; std::getline(log, line);) {
      if (line.find(" " + operation + " successful-ok") != std::string::npos) return true;
    }
    return false;
  }

  // Everything the printer of `queue` has received, job after job.
  std::string Captured(const std::string& queue) const {
    std::vector<std::filesystem::path> jobs;
    for (const auto& entry : std::filesystem::directory_iterator(Output())) {
      if (entry.path().filename().string().starts_with(queue + ".")) jobs.push_back(entry.path());
    }
    std::sort(jobs.begin(), jobs.end());
    std::string bytes;
    for (const auto& job : jobs) bytes += ReadFile(job);
    return bytes;
  }

 private:
  std::filesystem::path Output() const { return folder_ / "out"; }

  void AddQueueTo(const std::string& queue, const std::string& uri,
                  std::vector<std::string> extra) {
    std::vector<std::string> command{kLpadmin, "-p", queue, "-E", "-v", uri};
    command.insert(command.end(), extra.begin(), extra.end());
    Run(command);
  }

  // Starts `command` with CUPS_SERVER naming this scheduler, in the child's environment only.
  pid_t Spawn(const std::vector<std::string>& command) const {
    std::vector<std::string> environment{"CUPS_SERVER=" + Socket()};
    for (char** entry = environ; *entry; ++entry) {
      if (!std::string_view(*entry).starts_with("CUPS_SERVER=")) environment.emplace_back(*entry);
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
      throw std::runtime_error("cannot start " + command.front());
    }
    return pid;
  }

  void Start() {
    pid_ = Spawn({kCupsd, "-f", "-c", (folder_ / "cupsd.conf").string(), "-s",
                  (folder_ / "cups-files.conf").string()});
    WaitUntilAnswering();
  }

  void Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    // A frozen scheduler only ends once it runs again.
    kill(pid_, SIGCONT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // cupsd takes well under a second to answer; a generous bound keeps a loaded machine from
  // failing the test, and only a scheduler that never comes up waits this long. A socket that
  // takes connections is not enough: a killed scheduler's socket file stays behind, and the
  // jobs are loaded before the first request is answered.
  void WaitUntilAnswering() const {
    constexpr auto kStartLimit = std::chrono::seconds(20);
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    const cups::ServerChoice choice(Socket());
    while (std::chrono::steady_clock::now() < limit) {
      if (const cups::Connection http = cups::Connect(std::chrono::seconds(1))) {
        const cups::IppMessage response(
            cupsDoRequest(http.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
        if (response) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the private cupsd did not start; see " +
                             (folder_ / "log/error_log").string());
  }

  std::filesystem::path folder_;
  pid_t pid_ = -1;
};

}  // namespace kalvero::testing
