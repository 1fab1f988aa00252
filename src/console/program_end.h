// The ends of the program: the normal end, the break end and the error report.
//
// EndProgram and BreakEnd never return: they unwind the run to main(),
// which closes every record file and then calls the matching Finish
// function below. A RunError (error.h) is finished by FinishAbort.
#pragma once

#include <string>

#include "base/error.h"

namespace faprobe {

// Thrown by EndProgram (exit code 0) and by the end of a run that a
// terminating signal asked for (exit code 128 + the signal number).
struct ProgramExit {
  int exitCode;
};

// Thrown by BreakEnd: Ctrl+C or Ctrl+Break during line input.
struct BreakRequested {};

// The normal end: files closed, terminal given back, exit code 0, nothing written.
[[noreturn]] void EndProgram();

// The end of a run asked for by a terminating signal, at a safe point.
[[noreturn]] void EndBySignal(int signalNumber);

// Ctrl+C or Ctrl+Break during ReadLine: "*Break*", the key wait, exit code 0.
[[noreturn]] void BreakEnd();

// Called by main() after the run has unwound and all record files are
// closed. Each writes what its end writes, gives the terminal back and
// returns the exit code. None of them throws.
int FinishProgram(int exitCode);
int FinishBreak();
int FinishAbort(const RunError& error);

// The report line of FinishAbort: a line end, "<message> in module FAPR610B
// at address SSSS:OOOO", a line end.
std::string ErrorReportText(const RunError& error);

}  // namespace faprobe
