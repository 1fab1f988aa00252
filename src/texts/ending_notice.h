// The lines on standard error that say how a run ended, when it did not
// simply complete, and what to do about it; and the warnings of a
// completed run. Each is one line of plain UTF-8 with no control byte, the
// board's texts converted from code page 437, ended by a line feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/path_facts.h"

namespace faprobe {

// `written` tells whether the records of the files done were written back
// (not so in a dry run).
std::string EscapeNotice(int64_t filesDone, bool written = true);
// `endlessInput` is the host's way to give a program an input that never
// ends ("</dev/zero"), empty where there is none.
std::string InputEndedNotice(int64_t filesDone, std::string_view endlessInput);
std::string SignalNotice(int signalNumber, int64_t filesDone, bool written = true);
std::string BreakAtPromptNotice();
// --no-input, and the run would have had to ask for the areas.
std::string AreasNeededNotice();
// `fileName` is the configuration file, `directory` the host's working
// directory where it was looked for.
std::string ConfigNotFoundNotice(std::string_view fileName, std::string_view directory);

// What a failed operation concerned, as far as it is known.
struct ErrorConcern {
  std::string dosPath;  // empty when the operation had no DOS path
  DosPathFacts facts;   // of dosPath
  int hostError = 0;    // the system's error number, 0 when there was none
  std::string origin;   // where the board's files gave the path, empty when not
};

// The error report's message, what it concerned, and the system's text.
std::string ErrorNotice(int errorNumber, const ErrorConcern& concern);

// A completed run's warning for an area whose directory is not there or
// lies on a drive that is not mapped.
std::string AreaDirectoryWarning(char areaId, std::string_view title, std::string_view directory,
                                 const DosPathFacts& facts, int64_t missingFiles);

// A completed run's warning for an area whose directory is there but holds
// no entry at all, as a mount point does whose share did not mount, while
// `missingFiles` of its records named files. `hostPath` is the directory on
// the host.
std::string EmptyAreaDirectoryWarning(char areaId, std::string_view title,
                                      std::string_view directory, std::string_view hostPath,
                                      int64_t missingFiles);

// The last line of a dry run, naming the files it did write: the report
// and the audit (empty when there is none).
std::string DryRunNotice(std::string_view reportPath, std::string_view auditPath = {});
// The same for a dry run (`readOnly` false) or a read-only run: "read-only
// run: no board file was written or created", with the files it did write
// (the metrics file of --metrics=FILE among them).
std::string NothingWrittenNotice(bool readOnly, std::string_view reportPath,
                                 std::string_view auditPath, std::string_view metricsPath = {});

}  // namespace faprobe

namespace faprobe {

// The lines of the board's lock (cli/run_lock.h). `holder` is the process
// that holds the lock (0 when it cannot be told), `hostPath` the host path
// of DBGROUP.CFG. Another run holds the lock, still after `waitedSeconds`
// of --wait-lock=SECONDS when they are more than 0:
std::string BoardInUseNotice(int64_t holder, std::string_view hostPath, int64_t waitedSeconds);
// A terminating signal came while the run waited for the lock:
std::string LockWaitSignalNotice(int signalNumber, int64_t holder, std::string_view hostPath);
// The host could not lock the file (host error `err`), and the run went on:
std::string LockNotTakenNotice(std::string_view hostPath, int err);

}  // namespace faprobe
