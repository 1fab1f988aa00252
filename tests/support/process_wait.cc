/*
 * Polls a child about once a millisecond without blocking, so that the time limit can be checked
 * between polls.
 */
#include "support/process_wait.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace faprobe::test {

int WaitForEnd(pid_t pid, int seconds, double& elapsedMs) {
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so that no zombie stays behind; elapsedMs is left untouched on
      // this path.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace faprobe::test
