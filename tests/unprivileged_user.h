// Runs a piece of a test as the unprivileged user "nobody", in a forked child. Root ignores file
// modes, so only another user meets the permission errors a real operator meets; the tests run
// as root on CI. The child's changes (its user, its environment) never reach the test process.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace kalvero::testing {

// The text `body` returns in the child; nullopt when this process may not change its user (it
// is not root) or there is no user "nobody". Throws when the child fails.
inline std::optional<std::string> RunAsUnprivilegedUser(const std::function<std::string()>& body) {
  if (geteuid() != 0) return std::nullopt;
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return std::nullopt;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(fds[0]);
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    const std::string text = body();
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t written = write(fds[1], text.data() + sent, text.size() - sent);
      if (written <= 0) _exit(3);
      sent += static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t got = read(fds[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the unprivileged child failed");
  }
  return text;
}

}  // namespace kalvero::testing
