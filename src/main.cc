// FAPROBE: checks the file areas of a ZORV board against the disk.
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <source_location>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "cli/command_text.h"
#include "cli/long_options.h"
#include "cli/run_lock.h"
#include "cli/run_settings.h"
#include "console/console.h"
#include "console/redirected_output.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/program_arguments.h"
#include "host/signals.h"
#include "outputs/csv_output_file.h"
#include "outputs/file_audit.h"
#include "outputs/metrics_file.h"
#include "outputs/run_figures.h"
#include "outputs/scan_report.h"
#include "run/end_run.h"
#include "run/run.h"
#include "run/standard_error_outlet.h"
#include "terminal/standard_streams.h"

namespace {

using faprobe::RunEnding;
using faprobe::RunError;

// The run, with every way it can fail turned into the error that ends it.
std::variant<RunEnding, RunError> Run(const faprobe::LongOptions& options,
                                      const faprobe::RunSettings& settings,
                                      const faprobe::TerminalLook& look) noexcept {
  using namespace faprobe;
  try {
    try {
      ConsoleStart(look, settings.log ? OutputForm::kLog : OutputForm::kScreenText,
                   settings.noInput ? KeyInput::kNone : KeyInput::kRead, *settings.clock);
      InstallSignalHandlers();
      return RunFaprobe(CommandTextFromArguments(static_cast<int>(options.remaining.size()),
                                                 options.remaining.data()),
                        settings);
    } catch (const std::bad_alloc&) {
      RaiseError(kOutOfMemory);
    }
  } catch (const RunError& error) {
    return error;
  } catch (...) {
  }
  return RunError{kUnprintableError, ErrorAddressOf(std::source_location::current())};
}

// Opens the report and the audit before the run starts, so that one that
// cannot be written stops everything before the board is touched. Both are
// opened and checked before either is emptied: a refusal of one leaves
// the other as it was. Gives the exit code of a refusal, whose line is
// then on standard error.
// The metrics file is checked with them, and its temporary file made, but
// it is written only at the end of the run.
std::optional<int> OpenOutputs(const faprobe::LongOptions& options, faprobe::ScanReport& report,
                               faprobe::FileAudit& audit, faprobe::MetricsFile& metrics,
                               faprobe::RunSettings& settings) {
  using namespace faprobe;
  const OutputFormat format = options.jsonLines ? OutputFormat::kJsonLines : OutputFormat::kCsv;
  std::vector<CsvOutputFile*> files;
  std::string refusal;
  if (options.report) {
    refusal = report.Open(options.reportPath, format);
    files.push_back(&report.File());
  }
  if (refusal.empty() && options.audit) {
    refusal = audit.Open(options.auditPath, format);
    files.push_back(&audit.File());
  }
  if (refusal.empty() && options.metrics) {
    refusal = metrics.Open(options.metricsPath, {files.begin(), files.end()});
  }
  if (refusal.empty()) refusal = StartCsvOutputFiles(files);
  if (!refusal.empty()) {
    for (CsvOutputFile* file : files) AbandonCsvOutputFile(*file);
    metrics.Abandon();
    (void)WriteAllBytes(kStandardError, refusal);
    return kExitCannotCreate;
  }
  if (options.metrics) settings.metrics = &metrics;
  if (options.report) {
    settings.report = &report;
    settings.csvOutputs.push_back(&report.File());
  }
  if (options.audit) {
    settings.audit = &audit;
    settings.csvOutputs.push_back(&audit.File());
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is written: the report's header, the usage or a line
  // on standard error past `ulimit -f` is a write error, not the end.
  faprobe::IgnoreWriteFaultSignals();
  // Before any file is opened: a closed standard handle would otherwise be
  // the number that the first configuration file gets, and the banner would
  // be written into it.
  if (!faprobe::OpenClosedStandardHandles()) return 255;
  // The long options come out of the arguments before the command text is
  // joined; help, version and a refused argument end here, before the
  // terminal or any file is touched. The check reads each argument as the
  // characters the user typed (on Windows from the wide command line); the
  // command text is joined from argv's bytes.
  const faprobe::LongOptions options =
      faprobe::ExtractLongOptions(argc, argv, faprobe::ArgumentTexts(argc, argv));
  if (const std::optional<int> exitCode = faprobe::AnswerWithoutRunning(options)) return *exitCode;

  faprobe::RunSettings settings;
  settings.host = &faprobe::RealHost();  // the board's files are the host's own
  settings.startedNs = settings.clock->Monotonic();
  settings.dryRun = options.dryRun;
  settings.readOnly = options.readOnly;
  settings.strict = options.strict;
  settings.noInput = options.noInput;
  settings.log = options.log;
  settings.maxMissingPercent = options.maxMissingPercent;
  // NO_COLOR draws the run as /M does, and sends the terminal no colour
  // code; a terminal that TERM calls dumb (or no TERM) gets the plain bytes
  // of redirected output.
  const faprobe::TerminalLook look =
      faprobe::TerminalLookFor(std::getenv("TERM"), std::getenv("NO_COLOR"));
  settings.noColor = look.noColor;
  // Every line for standard error of the run from the lock on goes
  // through one sink, which keeps what waits for the run's end.
  faprobe::NoticeSink notices;
  notices.outlet = faprobe::StandardErrorOutlet();
  settings.notices = &notices;
  // The signals are noted from here on: a reader of the report or the
  // audit that does not read never keeps a signal from ending the run.
  faprobe::InstallSignalHandlers();
  // The board's lock comes before the report or the audit is emptied and
  // before the board is read: a second run on the board ends here (or
  // waits, with --wait-lock=SECONDS), and leaves the first one's outputs
  // as they are. It is held until main returns.
  faprobe::RunLock boardLock;
  if (const std::optional<int> ended =
          faprobe::TakeRunLock(*settings.host, options.waitLockSeconds, boardLock, notices)) {
    return *ended;
  }
  faprobe::ScanReport report(*settings.host);
  faprobe::FileAudit audit(*settings.host);
  faprobe::MetricsFile metrics(*settings.host);
  // The run's figures live here, so that an error's end still has them.
  faprobe::RunFigures figures;
  settings.figures = &figures;
  if (const std::optional<int> refused = OpenOutputs(options, report, audit, metrics, settings)) {
    return *refused;
  }

  const std::variant<RunEnding, RunError> outcome = Run(options, settings, look);
  if (const RunError* error = std::get_if<RunError>(&outcome)) {
    // The rows done before the error, unless the report's own write failed.
    if (options.report) (void)report.Flush();
    return faprobe::EndRunOnError(*error, settings);
  }
  return faprobe::EndRun(std::get<RunEnding>(outcome), settings);
}
