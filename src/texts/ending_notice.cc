/*
 * Builds each message for standard error as one finished string; nothing here prints or keeps
 * state. A notice starts with kProgram, adds its facts clause by clause and closes with a line
 * feed, so a caller has only to write it out. Board paths pass through VisibleCp437 and host paths
 * through VisibleHostPath or VisibleHostText before they join the line. Small helpers supply the
 * clauses that several notices share: the signal's name, the drive's state, the fate of the
 * records and the holder of the lock.
 */
#include "texts/ending_notice.h"

#include "base/error.h"
#include "base/visible_text.h"
#include "host/host_error.h"
#include "host/signals.h"
#include "texts/counted.h"
#include "texts/host_path_text.h"
#include "texts/warning_text.h"

namespace faprobe {

namespace {

// A string_view has no + with a literal, so the chains below start from std::string(kProgram).
constexpr std::string_view kProgram = "faprobe: ";

// A signal that is none of the three is shown by its number, so 99 gives "signal 99".
std::string SignalName(int signalNumber) {
  if (signalNumber == kInterruptSignal) return "SIGINT (Ctrl+C)";
  if (signalNumber == kTerminateSignal) return "SIGTERM";
  if (signalNumber == kHangupSignal) return "SIGHUP";
  return "signal " + std::to_string(signalNumber);
}

// The one-character string comes first because drive + ":" would add the character's value to a
// pointer.
std::string DriveText(char drive) { return std::string(1, drive) + ":"; }

// What the drive of a path has to do with its failure, when anything.
std::string DriveAdvice(const DosPathFacts& facts) {
  // Without a drive letter there is no variable to name, so the caller appends an empty text.
  if (facts.drive == '\0') return {};
  const std::string variable = DriveVariable(facts.drive);
  // This test comes first: an unmapped drive whose directory flag is also false would otherwise be
  // shown as mapped to a directory that is missing.
  if (!facts.driveMapped) {
    return "; drive " + DriveText(facts.drive) + " is not mapped: set " + variable +
           " to its host directory";
  }
  if (!facts.driveDirectoryExists) {
    return "; drive " + DriveText(facts.drive) + " is " + variable + "=" +
           VisibleHostPath(facts.driveDirectory) + ", which is not a directory";
  }
  // The drive is mapped and its directory is there, so the failure lies further down the path and
  // no advice is added.
  return {};
}

}  // namespace

// Both forms start with the separator and end with the line feed, so a notice must append this
// last.
std::string_view DoneAndRest(bool written) {
  return written ? "; their records are written, the rest were not checked\n"
                 : "; the rest were not checked\n";
}

std::string EscapeNotice(int64_t filesDone, bool written) {
  return std::string(kProgram) + "stopped with ESC after " + Counted(filesDone, "file", "files") +
         std::string(DoneAndRest(written));
}

std::string InputEndedNotice(int64_t filesDone, std::string_view endlessInput) {
  std::string line = std::string(kProgram) + "standard input ended at a key poll after " +
                     Counted(filesDone, "file", "files") +
                     ", so the run stopped early; to run without a keyboard, give --no-input";
  // Without this test, a host with no endless input would get the broken hint "as in faprobe )".
  if (!endlessInput.empty()) {
    line += " (or an endless input, as in faprobe " + std::string(endlessInput) + ")";
  }
  line += "\n";
  return line;
}

std::string SignalNotice(int signalNumber, int64_t filesDone, bool written) {
  return std::string(kProgram) + "ended by " + SignalName(signalNumber) + " after " +
         Counted(filesDone, "file", "files") + std::string(DoneAndRest(written));
}

std::string BreakAtPromptNotice() {
  return std::string(kProgram) +
         "stopped with Ctrl+C at the area prompt; no area was checked and nothing was written\n";
}

std::string AreasNeededNotice() {
  return std::string(kProgram) +
         "--no-input, and nothing chooses the areas to check: DBGROUP.CFG has no file-area "
         "group and the command line no area list; give the areas in parentheses, as in (FG), "
         "or an F group in DBGROUP.CFG; no area was checked and nothing was written\n";
}

// The two names are converted differently: the file name as code page 437 text, the directory as a
// path of the host.
std::string ConfigNotFoundNotice(std::string_view fileName, std::string_view directory) {
  return std::string(kProgram) + VisibleCp437(fileName) + " not found in " +
         VisibleHostPath(directory) +
         "; start faprobe in the board's directory, the one that holds DBGROUP.CFG and "
         "SYSPATHS.CFG\n";
}

// The clauses keep a fixed order: message, path, system text, drive advice, origin, prompt hint.
// Each is left out when its part of the concern is empty. Error 68 for D:\DATA\X.dat on an
// unmapped drive gives "Device unavailable: D:\DATA\X.dat; drive D: is not mapped" and then the
// variable to set.
std::string ErrorNotice(int errorNumber, const ErrorConcern& concern) {
  std::string line = std::string(kProgram) + std::string(ErrorMessage(errorNumber));
  if (!concern.dosPath.empty()) {
    line += ": " + VisibleCp437(concern.dosPath);
    // The host path can be empty, as for an unmapped drive; the parentheses then go too.
    if (!concern.facts.hostPath.empty()) {
      line += " (host path " + VisibleHostPath(concern.facts.hostPath) + ")";
    }
  } else if (!concern.facts.hostPath.empty()) {
    // No board file: the user's own (the report), named as the user wrote it.
    line += ": " + VisibleHostText(concern.facts.hostPath);
  }
  if (concern.hostError != 0) {
    line += ": ";
    // The system's wording comes from the host, so it is made visible as it is appended to the
    // line.
    AppendVisibleHostText(HostErrorText(concern.hostError), line);
  }
  // The drive facts belong to the DOS path, so a concern with only a host path gets no drive
  // advice.
  if (!concern.dosPath.empty()) line += DriveAdvice(concern.facts);
  if (!concern.origin.empty()) line += "; " + concern.origin;
  if (errorNumber == kInputPastEndOfFile) {
    // Standard input ended before the answer to the area prompt did.
    line +=
        ": standard input ended before the answer to the area prompt; end the answer with a "
        "carriage return, or give the areas in parentheses";
  }
  line += "\n";
  return line;
}

std::string AreaDirectoryWarning(char areaId, std::string_view title, std::string_view directory,
                                 const DosPathFacts& facts, int64_t missingFiles) {
  std::string line = std::string(kProgram) + "warning: " + AreaText({areaId, title}) +
                     ": directory " + VisibleCp437(directory);
  // Both conditions are needed: a path without a drive letter has no drive to name and is reported
  // as not existing.
  if (facts.drive != '\0' && !facts.driveMapped) {
    line += " lies on drive " + DriveText(facts.drive) + ", which is not mapped (set " +
            DriveVariable(facts.drive) + ")";
  } else {
    line += " does not exist";
    if (!facts.hostPath.empty()) line += " (host path " + VisibleHostPath(facts.hostPath) + ")";
  }
  // The noun and the verb are chosen from the same count: "1 file was", "3 files were".
  line += "; its " + Counted(missingFiles, "file", "files") + " " +
          std::string(ForCount(missingFiles, "was", "were")) + " counted missing\n";
  return line;
}

// The host path is printed without a test for empty, unlike in AreaDirectoryWarning, so the caller
// must supply it.
std::string EmptyAreaDirectoryWarning(char areaId, std::string_view title,
                                      std::string_view directory, std::string_view hostPath,
                                      int64_t missingFiles) {
  return std::string(kProgram) + "warning: " + AreaText({areaId, title}) + ": directory " +
         VisibleCp437(directory) + " (host path " + VisibleHostPath(hostPath) +
         ") is empty, as a mount point is when its share is not mounted; its " +
         Counted(missingFiles, "file", "files") + " " +
         std::string(ForCount(missingFiles, "was", "were")) + " counted missing\n";
}

std::string DryRunNotice(std::string_view reportPath, std::string_view auditPath) {
  // The metrics path keeps its empty default, so this line can name only the report and the audit.
  return NothingWrittenNotice(false, reportPath, auditPath);
}

// The first file named follows "but" and each later one "and". With all three the line ends "but
// the report R and the audit A and the metrics M"; with the metrics alone, "but the metrics M".
std::string NothingWrittenNotice(bool readOnly, std::string_view reportPath,
                                 std::string_view auditPath, std::string_view metricsPath) {
  std::string line =
      std::string(kProgram) + (readOnly ? "read-only run: no board file was written or created"
                                        : "dry run: no file was written or created");
  if (!reportPath.empty()) line += " but the report " + VisibleHostText(reportPath);
  if (!auditPath.empty()) {
    line += reportPath.empty() ? " but the audit " : " and the audit ";
    line += VisibleHostText(auditPath);
  }
  if (!metricsPath.empty()) {
    // Both earlier paths must be empty for "but"; testing the audit alone would give a second
    // "but" after a report.
    line += reportPath.empty() && auditPath.empty() ? " but the metrics " : " and the metrics ";
    line += VisibleHostText(metricsPath);
  }
  line += "\n";
  return line;
}

}  // namespace faprobe

namespace faprobe {

namespace {

// "DBGROUP.CFG (host path ...)".
std::string GroupFileText(std::string_view hostPath) {
  return "DBGROUP.CFG (" + VisibleHostPath(hostPath) + ")";
}

// Zero and negative numbers both count as an unknown holder.
std::string HolderText(int64_t holder) {
  return holder > 0 ? "process " + std::to_string(holder)
                    : std::string("a process that cannot be told");
}

}  // namespace

// waitedSeconds selects the wording in three places that must agree. At 0 the holder "holds" the
// lock and the line ends with the --wait-lock hint; at 600 it "still held" the lock "after 600
// seconds of waiting" and the hint is dropped.
std::string BoardInUseNotice(int64_t holder, std::string_view hostPath, int64_t waitedSeconds) {
  std::string line =
      std::string(kProgram) + "the board is in use by another run: " + HolderText(holder) +
      (waitedSeconds > 0 ? " still held" : " holds") + " the lock on " + GroupFileText(hostPath);
  if (waitedSeconds > 0) {
    line += " after " + Counted(waitedSeconds, "second", "seconds") + " of waiting";
  }
  line += "; nothing was read or written";
  if (waitedSeconds <= 0) line += "; --wait-lock=SECONDS waits for it";
  line += "\n";
  return line;
}

// The holder stands inside "which ... holds", a clause that reads correctly with a process number
// and with the unknown holder.
std::string LockWaitSignalNotice(int signalNumber, int64_t holder, std::string_view hostPath) {
  return std::string(kProgram) + "ended by " + SignalName(signalNumber) +
         " while waiting for the board's lock on " + GroupFileText(hostPath) + ", which " +
         HolderText(holder) + " holds; nothing was read or written\n";
}

// Unlike the two notices above, this one does not report an end: the run continues without the
// lock, and the line names the consequence.
std::string LockNotTakenNotice(std::string_view hostPath, int err) {
  std::string line =
      std::string(kProgram) + "the board's lock on " + GroupFileText(hostPath) + " was not taken: ";
  AppendVisibleHostText(HostErrorText(err), line);
  line += "; this run went on without it, so another run could check the board at the same time\n";
  return line;
}

}  // namespace faprobe
