// Runs a piece of a test as an unprivileged user ("nobody", or a second user), in a forked child.
// Root ignores file modes, so only another user meets the permission errors a real operator meets;
// the tests run as root on CI. The child's changes (its user, its environment) never reach the test
// process.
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

// A second ordinary user, for what one user does to another's files: the kernel takes any number
// as a process's user or a file's owner, so no account is made for it.
inline constexpr uid_t kSecondUserId = 64999;
inline constexpr gid_t kSecondUserGroup = 64999;

// Becomes `uid` in a child of root; false when that was refused.
inline bool BecomeUser(uid_t uid, gid_t gid) {
  return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

// The text `body` returns in a child running as `uid`; nullopt when this process may not change
// its user (it is not root). Throws when the child fails.
inline std::optional<std::string> RunAsUser(uid_t uid, gid_t gid,
                                            const std::function<std::string()>& body) {
  if (geteuid() != 0) return std::nullopt;
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(fds[0]);
    if (!BecomeUser(uid, gid)) _exit(2);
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

// RunAsUser as the user "nobody"; nullopt also when there is no such user.
inline std::optional<std::string> RunAsUnprivilegedUser(const std::function<std::string()>& body) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || !nobody) return std::nullopt;
  return RunAsUser(nobody->pw_uid, nobody->pw_gid, body);
}

}  // namespace kalvero::testing
