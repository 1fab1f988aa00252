// The last screen steps of the program: the normal end, the break end and
// the error report.
//
// Run control calls one of them once the run has ended and every record
// file is closed. Each writes what its end writes, gives the terminal back
// and returns the exit code. None of them throws.
#pragma once

#include <string>

#include "base/error.h"

namespace faprobe {

// The normal end (completion, ESC, a missing configuration file, the end of
// input, a terminating signal): what was written is shown, nothing more is
// written, and `exitCode` is given back. Output that cannot be written
// makes it the error report instead.
int FinishProgram(int exitCode);
// Ctrl+C or Ctrl+Break during ReadLine: "*Break*", the key wait, exit code 0.
int FinishBreak();
// The exit code of a run that an error ends, a failed write of standard
// output among them.
inline constexpr int kExitError = 255;

// The report line of a failure, the key wait, exit code kExitError.
int FinishAbort(const RunError& error);

// The report line of FinishAbort: a line end, "<message> in module FAPR610B
// at address SSSS:OOOO", a line end.
std::string ErrorReportText(const RunError& error);

}  // namespace faprobe
