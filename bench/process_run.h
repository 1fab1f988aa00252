// Running one program of the benchmark: its environment (drive X: at the
// board's root, the time zone, the run's own settings), its standard input
// and output, and its own wall time, processor time and peak memory, taken
// through the launcher (faprobe_benchlaunch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace faprobe::bench {

// How a program's output is taken.
enum class Output {
  kFile,            // standard output to a file, standard input /dev/zero
  kTerminal,        // standard input and output on a pseudo-terminal
  kTerminalOutput,  // standard output on a pseudo-terminal, standard input /dev/zero
};

struct Measure {
  double seconds = 0;     // wall time from the start of the process to its end
  double cpuSeconds = 0;  // user + system
  long peakKb = 0;        // ru_maxrss of that process
  int status = 0;         // wait status
  uint64_t outputBytes = 0;
};

// What a run sets in the environment beyond the drive and the time zone.
using Settings = std::vector<std::string>;

// Seconds on the steady clock.
double Now();

// The runner's environment without its own drive, time zone, lookahead and
// preload settings, then the run's.
std::vector<std::string> ChildEnvironment(const std::string& root, Output output,
                                          const Settings& settings);
std::vector<char*> Pointers(std::vector<std::string>& texts);

// In the child: working directory, standard input, standard error (to
// `errorPath`, appended, where one is given), then the program.
[[noreturn]] void StartChild(const std::string& root, std::vector<std::string>& arguments,
                             std::vector<std::string>& environment, bool stdinFromZero,
                             int stdoutFd, const std::string& errorPath = {});

// Runs the program through the launcher, which reports the program's own
// wall time, processor time and peak memory on a pipe. Standard error goes
// to `errorPath` where one is given, else it is the runner's.
Measure Run(const std::string& launcher, const std::vector<std::string>& program,
            const std::string& root, const std::string& outputPath, Output output,
            const Settings& settings = {}, const std::string& errorPath = {});

// A wait status in words ("exit 1", "signal 9").
std::string Describe(int status);

}  // namespace faprobe::bench
