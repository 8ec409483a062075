#include "labeltool/job_file.h"

#include <algorithm>
#include <vector>

namespace kalvero::labeltool {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

bool ReadUpToLimit(std::size_t limit, std::size_t expectedSize, JobFile& job,
                   const std::function<std::ptrdiff_t(char* buffer, std::size_t size)>& read) {
  job = {};
  job.bytes.reserve(std::min(expectedSize, limit));
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    const std::size_t room = limit + 1 - job.bytes.size();
    const std::ptrdiff_t got = read(chunk.data(), std::min(room, chunk.size()));
    if (got < 0) return false;
    if (got == 0) return true;
    job.bytes.append(chunk.data(), static_cast<std::size_t>(got));
    if (job.bytes.size() > limit) {
      job.bytes.resize(limit);
      job.cut = true;
      return true;
    }
  }
}

}  // namespace kalvero::labeltool
