#include "run/end_run.h"

#include "console/console.h"
#include "console/program_end.h"
#include "console/redirected_output.h"
#include "dos/host_file_system.h"
#include "dos/path_facts.h"
#include "host/environment.h"
#include "host/signals.h"
#include "host/standard_streams.h"
#include "run/csv_output_file.h"
#include "run/ending_notice.h"

namespace faprobe {

namespace {

constexpr int kSignalExitBase = 128;
// The exit codes of --strict.
constexpr int kStrictFilesMissing = 1;
constexpr int kStrictConfigMissing = 2;
constexpr int kStrictStoppedEarly = 3;

std::string WorkingDirectory() {
  std::string path;
  return ReadWorkingDirectory(path) ? path : std::string("the working directory");
}

// The lines go below the screen's last output: on a terminal whose cursor
// stands in the middle of a line, a line end comes first.
void WriteNotices(const std::vector<std::string>& lines, bool cursorInLine) {
  if (lines.empty()) return;
  std::string text;
  if (cursorInLine && IsTerminal(kStandardError)) text += '\n';
  for (const std::string& line : lines) text += line;
  (void)WriteAllBytes(kStandardError, text);  // what cannot be written is not said
}

// The lines held during the run, then `lines`.
std::vector<std::string> WithHeldNotices(const RunSettings& settings,
                                         std::vector<std::string> lines) {
  if (settings.heldNotices == nullptr || settings.heldNotices->lines.empty()) return lines;
  std::vector<std::string> all = settings.heldNotices->lines;
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

// A terminating signal that came after the run's last safe point decides
// how a completed, stopped or unconfigured run ended.
RunEnding DecidedEnding(const RunEnding& ending) {
  switch (ending.kind) {
    case RunEndKind::kCompleted:
    case RunEndKind::kEscape:
    case RunEndKind::kConfigMissing:
      if (const int signalNumber = PendingSignal(); signalNumber != 0) {
        RunEnding signalled = SignalEnding(signalNumber);
        signalled.counters = ending.counters;
        signalled.auditFindings = ending.auditFindings;
        signalled.shownNotWritten = ending.shownNotWritten;
        return signalled;
      }
      break;
    case RunEndKind::kInputEnded:
    case RunEndKind::kSignal:
    case RunEndKind::kBreak:
    case RunEndKind::kOutputIsDatabase:
      break;
  }
  return ending;
}

}  // namespace

int ExitCodeFor(const RunEnding& ending, bool strict) {
  switch (ending.kind) {
    case RunEndKind::kSignal:
      return kSignalExitBase + ending.signalNumber;
    case RunEndKind::kCompleted:
      // Not zero, rather than above it: the 32-bit counter may have gone past
      // its largest value.
      // A warning says that something was not checked, was created or was
      // ignored, and an area cut short left records unchecked: a script
      // learns of them as it learns of files missing.
      return strict && (ending.counters.missing != 0 || ending.auditFindings != 0 ||
                        ending.areaCutShort || ending.warned || !ending.warnings.empty())
                 ? kStrictFilesMissing
                 : 0;
    case RunEndKind::kConfigMissing:
      return strict ? kStrictConfigMissing : 0;
    case RunEndKind::kEscape:
    case RunEndKind::kInputEnded:
    case RunEndKind::kBreak:
      return strict ? kStrictStoppedEarly : 0;
    case RunEndKind::kOutputIsDatabase:
      return kExitCannotCreate;
  }
  return 0;
}

std::vector<std::string> EndingNotices(const RunEnding& ending, const RunSettings& settings) {
  std::vector<std::string> lines;
  const int64_t done = static_cast<int64_t>(ending.counters.found) + ending.counters.missing;
  // The stop's line says that the records of the files done are written
  // only when all of them are.
  const bool written = WritesBoard(settings) && !ending.shownNotWritten;
  switch (ending.kind) {
    case RunEndKind::kCompleted:
      lines = ending.warnings;
      break;
    case RunEndKind::kEscape:
      lines.push_back(EscapeNotice(done, written));
      break;
    case RunEndKind::kInputEnded:
      lines.push_back(InputEndedNotice(done));
      break;
    case RunEndKind::kSignal:
      lines.push_back(SignalNotice(ending.signalNumber, done, written));
      break;
    case RunEndKind::kBreak:
      lines.push_back(BreakAtPromptNotice());
      break;
    case RunEndKind::kConfigMissing:
      lines.push_back(ConfigNotFoundNotice(ending.missingFile, WorkingDirectory()));
      break;
    case RunEndKind::kOutputIsDatabase:
      lines.push_back(ending.notice);
      break;
  }
  if (settings.audit != nullptr) lines.push_back(settings.audit->EndLine());
  if (!WritesBoard(settings)) {
    lines.push_back(
        NothingWrittenNotice(settings.readOnly, ReportPathOf(settings), AuditPathOf(settings)));
  }
  return lines;
}

std::vector<std::string> ErrorNotices(const RunError& error, const RunSettings& settings) {
  ErrorConcern concern;
  concern.dosPath = error.dosPath;
  concern.hostError = error.hostError;
  concern.origin = error.origin;
  if (!error.dosPath.empty()) {
    // The run's own file system went with its state; a fresh one sees the
    // drives and directories as they are now.
    HostFileSystem files;
    concern.facts = DescribeDosPath(files, error.dosPath);
  } else {
    concern.facts.hostPath = error.hostPath;
  }
  std::vector<std::string> lines{ErrorNotice(error.number, concern)};
  if (settings.audit != nullptr) lines.push_back(settings.audit->EndLine());
  if (!WritesBoard(settings)) {
    lines.push_back(
        NothingWrittenNotice(settings.readOnly, ReportPathOf(settings), AuditPathOf(settings)));
  }
  return lines;
}

int EndRun(const RunEnding& ending, const RunSettings& settings) {
  const RunEnding decided = DecidedEnding(ending);
  const int exitCode = ExitCodeFor(decided, settings.strict);
  int finished = 0;
  bool cursorInLine = false;
  if (decided.kind == RunEndKind::kBreak) {
    (void)FinishBreak();
    finished = exitCode;
    // "*Break*" ends the line; the key wait that ends it too comes only
    // with a terminal on both sides.
    cursorInLine = !ConsoleOutputRedirected() && ConsoleInputRedirected();
  } else {
    finished = FinishProgram(exitCode);
    cursorInLine = !ConsoleAtLineStart();
  }
  WriteNotices(WithHeldNotices(settings, EndingNotices(decided, settings)), cursorInLine);
  return finished;
}

int EndRunOnError(const RunError& error, const RunSettings& settings) {
  const int exitCode = FinishAbort(error);
  // The report ended its line.
  WriteNotices(WithHeldNotices(settings, ErrorNotices(error, settings)), false);
  return exitCode;
}

}  // namespace faprobe
