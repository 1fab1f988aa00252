#include "run/end_run.h"

#include "cli/long_options.h"
#include "console/console.h"
#include "console/program_end.h"
#include "console/redirected_output.h"
#include "dos/host_file_system.h"
#include "dos/path_facts.h"
#include "host/clock.h"
#include "host/environment.h"
#include "host/signals.h"
#include "outputs/csv_output_file.h"
#include "outputs/metrics_text.h"
#include "terminal/standard_streams.h"
#include "texts/ending_notice.h"
#include "texts/notice_sink.h"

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

// The lines the run's sink kept for its end (none without a sink), then
// `lines`, the ending's own.
std::vector<std::string> WithKeptNotices(const RunSettings& settings, bool completed,
                                         std::vector<std::string> lines) {
  if (settings.notices == nullptr) return lines;
  return LinesAtEnd(*settings.notices, completed, std::move(lines));
}

// Whether the run warned: only a sink knows.
bool Warned(const RunSettings& settings) {
  return settings.notices != nullptr && settings.notices->warned;
}

// How the run ended, as the metrics file names it.
std::string_view EndingWord(RunEndKind kind) {
  switch (kind) {
    case RunEndKind::kCompleted:
      return "completed";
    case RunEndKind::kEscape:
      return "escape";
    case RunEndKind::kInputEnded:
      return "input_ended";
    case RunEndKind::kSignal:
      return "signal";
    case RunEndKind::kBreak:
      return "break";
    case RunEndKind::kConfigMissing:
      return "config_missing";
    case RunEndKind::kOutputIsDatabase:
      return "output_is_database";
    case RunEndKind::kAreasNeeded:
      return "areas_needed";
  }
  return "completed";
}

// Writes the metrics file of --metrics=FILE, when there is one, with the
// run's figures, how it ended and its exit code; a line for standard error
// when it could not be written.
void WriteMetrics(const RunSettings& settings, std::string_view ending, int exitCode,
                  std::vector<std::string>& lines) {
  if (settings.metrics == nullptr) return;
  MetricsReport report;
  (void)ReadWorkingDirectory(report.board);
  report.figures = settings.figures;
  if (settings.audit != nullptr) report.audit = &settings.audit->Counts();
  report.durationSeconds =
      static_cast<double>(settings.clock->Monotonic() - settings.startedNs) / 1e9;
  report.exitCode = exitCode;
  report.ending = ending;
  report.endTimeSeconds = settings.clock->Wall() / 1'000'000'000;
  if (std::string failure = settings.metrics->Write(report); !failure.empty()) {
    lines.push_back(std::move(failure));
  }
}

// A terminating signal that came after the run's last safe point decides
// how a completed, stopped or unconfigured run ended.
RunEnding DecidedEnding(const RunEnding& ending) {
  switch (ending.kind) {
    case RunEndKind::kCompleted:
    case RunEndKind::kEscape:
    case RunEndKind::kConfigMissing:
    case RunEndKind::kAreasNeeded:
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

int ExitCodeFor(const RunEnding& ending, bool strict, bool warned) {
  switch (ending.kind) {
    case RunEndKind::kSignal:
      return kSignalExitBase + ending.signalNumber;
    case RunEndKind::kCompleted:
      // Files missing (not zero, rather than above it: the 32-bit counter
      // may have gone past its largest value), the audit's findings, an
      // area cut short with records left unchecked, and a warning, which
      // says that something was not checked, was created or was ignored:
      // a script learns of each as it learns of files missing.
      return strict && (ending.counters.missing != 0 || ending.auditFindings != 0 ||
                        ending.areaCutShort || warned)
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
    case RunEndKind::kAreasNeeded:
      // As for an argument refused: what the command line lacks.
      return kExitUsage;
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
      break;
    case RunEndKind::kEscape:
      lines.push_back(EscapeNotice(done, written));
      break;
    case RunEndKind::kInputEnded:
      lines.push_back(InputEndedNotice(done, kEndlessInputRedirection));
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
    case RunEndKind::kAreasNeeded:
      lines.push_back(AreasNeededNotice());
      break;
  }
  if (settings.audit != nullptr) lines.push_back(settings.audit->EndLine());
  if (!WritesBoard(settings)) {
    lines.push_back(NothingWrittenNotice(settings.readOnly, ReportPathOf(settings),
                                         AuditPathOf(settings), MetricsPathOf(settings)));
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
    HostFileSystem files{RealHost()};
    concern.facts = DescribeDosPath(files, error.dosPath);
  } else {
    concern.facts.hostPath = error.hostPath;
  }
  std::vector<std::string> lines{ErrorNotice(error.number, concern)};
  if (settings.audit != nullptr) lines.push_back(settings.audit->EndLine());
  if (!WritesBoard(settings)) {
    lines.push_back(NothingWrittenNotice(settings.readOnly, ReportPathOf(settings),
                                         AuditPathOf(settings), MetricsPathOf(settings)));
  }
  return lines;
}

int EndRun(const RunEnding& ending, const RunSettings& settings) {
  const RunEnding decided = DecidedEnding(ending);
  const int exitCode = ExitCodeFor(decided, settings.strict, Warned(settings));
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
  std::vector<std::string> lines = EndingNotices(decided, settings);
  const std::size_t before = lines.size();
  WriteMetrics(settings, finished == kExitError ? "error" : EndingWord(decided.kind), finished,
               lines);
  // Metrics not written are a warning's worth to --strict.
  if (lines.size() != before && settings.strict && finished == 0) finished = kStrictFilesMissing;
  WriteNotices(WithKeptNotices(settings, decided.kind == RunEndKind::kCompleted, std::move(lines)),
               cursorInLine);
  return finished;
}

int EndRunOnError(const RunError& error, const RunSettings& settings) {
  const int exitCode = FinishAbort(error);
  std::vector<std::string> lines = ErrorNotices(error, settings);
  WriteMetrics(settings, "error", exitCode, lines);
  // The report ended its line.
  WriteNotices(WithKeptNotices(settings, false, std::move(lines)), false);
  return exitCode;
}

}  // namespace faprobe
