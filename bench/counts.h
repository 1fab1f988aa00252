// The counts mode of the benchmark: system calls per record by kind
// (strace -c -f) and user instructions per record (valgrind's cachegrind),
// for FAPROBE and the floor on the same warm boards, as the slope between
// a small and a large board, so that the start of the process drops out.
// FAPROBE runs with its lookahead off (FAPROBE_LOOKAHEAD=0), so that each
// count is of one thread's work. Counts do not move between runs the way
// seconds do on a shared virtual machine; the wall-time ratios of the
// large boards are printed beside them, with the machine's load, as a
// secondary figure.
#pragma once

#include <string>

namespace faprobe::bench {

struct CountsOptions {
  std::string faprobe;
  std::string baseline;
  std::string launcher;
  std::string work;      // the boards go in here
  int smallAreas = 1;    // areas of 5,000 records in the small board
  int largeAreas = 20;   // and in the large one
  int wallReps = 5;      // timed runs of each program on each large board
  std::string strace;    // "strace" on the PATH by default
  std::string valgrind;  // "valgrind" on the PATH by default
};

// Runs the counts mode and prints its tables and targets; 1 when a run
// failed or a database differs from what the rules make of it.
int RunCounts(const CountsOptions& options);

}  // namespace faprobe::bench
