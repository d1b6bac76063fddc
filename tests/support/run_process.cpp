/*
 * Starts a child with fork and execv, collects its stdout and stderr through two pipes until both
 * reach end-of-file, then reaps it for the exit code.
 */
#include "support/run_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace lr::test {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args) {
  ProcessResult result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return result;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails, so the caller sees exit code 127. _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // While the parent held a write end open, read would not report end-of-file and the loop below
  // would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  // Both pipes are drained together so neither fills up and stalls the child.
  std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buf[65536];
  while (open > 0 && poll(fds.data(), fds.size(), -1) > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe can stay in the array while the
        // other is drained.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

ProcessResult runRunner(const std::vector<std::string>& args) { return runProcess(LR_RUNNER_BIN, args); }

}  // namespace lr::test
