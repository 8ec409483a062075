// A job object that ends its processes when it is closed. The system closes every handle of a
// process however the process ends, even killed from outside, so a process put in such a job
// never outlives the one that holds it.
#pragma once

#include <windows.h>

#include <utility>

#include "support/handle_win.h"

namespace kalvero {

class KillOnCloseJob {
 public:
  // Empty when the system gives no job, or refuses the limit.
  static KillOnCloseJob Create() {
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return {};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits))) {
      return {};
    }
    return KillOnCloseJob(std::move(job));
  }

  KillOnCloseJob() = default;
  KillOnCloseJob(KillOnCloseJob&&) noexcept = default;
  KillOnCloseJob& operator=(KillOnCloseJob&&) noexcept = default;

  explicit operator bool() const { return static_cast<bool>(job_); }
  HANDLE get() const { return job_.get(); }
  // Ends every process in the job now, as closing it would.
  void Terminate(UINT exitCode) const {
    if (job_) TerminateJobObject(job_.get(), exitCode);
  }

 private:
  explicit KillOnCloseJob(Handle job) : job_(std::move(job)) {}

  Handle job_;
};

}  // namespace kalvero
