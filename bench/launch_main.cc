// faprobe_benchlaunch: starts one program and reports its own figures.
//
// A child's peak memory (ru_maxrss) counts the memory of the process it was
// forked from, so a program started straight from the runner would carry
// the runner's memory in its figure. This small launcher, exec'ed between
// the two, holds almost nothing: the program it forks starts from the
// launcher's few pages.
//
// usage: faprobe_benchlaunch REPORT_FD PROGRAM [ARGUMENTS...]
// Writes "status wall_seconds cpu_seconds peak_kb\n" to REPORT_FD once the
// program has ended. Plain libc only, so the launcher stays small.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  int reportFd = std::atoi(argv[1]);
  double start = Now();
  pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    close(reportFd);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 125;
  double wall = Now() - start;
  char report[128];
  int length = std::snprintf(report, sizeof report, "%d %.6f %.6f %ld\n", status, wall,
                             Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss);
  if (length <= 0 || write(reportFd, report, static_cast<size_t>(length)) != length) return 125;
  return 0;
}
