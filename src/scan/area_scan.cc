#include "scan/area_scan.h"

#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii_text.h"
#include "base/error.h"
#include "base/visible_text.h"
#include "console/console.h"
#include "dos/dos_date.h"
#include "dos/dos_path.h"
#include "dos/find_file.h"
#include "dos/path_facts.h"
#include "host/file_status.h"
#include "host/signals.h"
#include "lookahead/lookahead.h"
#include "outputs/csv_output_file.h"
#include "outputs/record_change.h"
#include "outputs/run_figures.h"
#include "records/record_counts.h"
#include "records/record_file.h"
#include "records/records.h"
#include "scan/missing_limit.h"
#include "scan/progress_line.h"
#include "scan/scan_warnings.h"
#include "scan/shrunk_database.h"
#include "texts/ending_notice.h"
#include "texts/notice_sink.h"
#include "texts/warning_text.h"

namespace faprobe {

namespace {

constexpr char kEscape = '\x1B';
// Ctrl+C, and Ctrl+Break as the key polls give it (NUL, NUL).
constexpr std::string_view kCtrlC = "\x03";
constexpr std::string_view kCtrlBreak = std::string_view("\0\0", 2);

// A blank, then a text field of 31, 27 or 37 characters.
constexpr ParsedFormat kFoundPathFormat = ParseFormat(" \\                             \\");
constexpr ParsedFormat kStampFormat = ParseFormat(" \\                         \\");
constexpr ParsedFormat kMissingPathFormat = ParseFormat(" \\                                   \\");
// A blank, then a number field of 8 places.
constexpr ParsedFormat kSizeFormat = ParseFormat(" ########");

// The report's note for a record of an area that --max-missing refused.
constexpr std::string_view kNotWrittenNote = "not written (over --max-missing)";

// The exclusion test: the first character of the area's directory among
// the excluded characters. An empty directory counts as excluded whenever
// anything is excluded.
bool IsExcluded(std::string_view directory, std::string_view excludedDrives) {
  if (excludedDrives.empty()) return false;
  if (directory.empty()) return true;
  return excludedDrives.find(directory.front()) != std::string_view::npos;
}

// Whether the area is one of the chosen ones.
bool IsChosen(const AreaChoice& areas, const DatabaseRecord& area) {
  return areas.selectedAreas.find(static_cast<char>(areaId(area))) != std::string::npos;
}

// fileStamp: Www Mmm DD, YYYY HH:MM:SS from the packed date and time of the
// entry found, built in place so that its storage is reused.
void BuildStamp(const FindResult& found, std::string& stamp) {
  const std::string dateText = FileDateText(found.packedDate);
  const std::string timeText = FileTimeText(found.packedTime);
  stamp.clear();
  AppendLongDateText(dateText, stamp);
  stamp += ' ';
  stamp += timeText;
}

// The found line; with /S and /D the size and the stamp go into `update`
// for the record.
void ShowFound(const RunRequest& asked, ScanWork& scan, RunCounters& counters,
               RecordUpdate& update) {
  const ColorScheme& colors = asked.colors;
  update.found = true;
  SetColor(colors.colorFound, 0);
  WriteText("  Found    ", false);
  SetColor(kColorPlain, 0);
  WriteFormatted(kFoundPathFormat, std::string_view(scan.lookupPath), false);
  SetColor(colors.colorAlert, 0);
  if (asked.options.showSize) {
    WriteFormatted(kSizeFormat, scan.findResult.size, false);
    update.storeSize = true;
    update.size = scan.findResult.size;
  }
  if (asked.options.stampDate) {
    BuildStamp(scan.findResult, scan.fileStamp);
    update.storeStamp = true;
    update.stamp = scan.fileStamp;
  }
  SetColor(colors.colorNotice);
  WriteFormatted(kStampFormat, std::string_view(scan.fileStamp), true);
  CountOne(counters.found);
}

void ShowMissing(const ColorScheme& colors, std::string_view lookupPath, RunCounters& counters) {
  SetColor(colors.colorAlert, 0);
  WriteText("  Missing  ", false);
  SetColor(kColorPlain, 0);
  WriteFormatted(kMissingPathFormat, lookupPath, false);
  WriteText("", true);
  CountOne(counters.missing);
}

// The report's row for the record just shown, when there is a report:
// `asRead` is the record as the scan read it, before any rule.
void ReportRecord(const RunSettings& settings, ScanWork& scan, const DatabaseRecord& area,
                  int64_t recordNumber, ReportOutcome outcome, const FileRecord& asRead,
                  RecordChange change) {
  ScanReport* report = settings.report;
  if (report == nullptr) return;
  ReportRow row;
  row.areaId = static_cast<char>(areaId(area));
  row.title = title(area);
  row.record = recordNumber;
  row.outcome = outcome;
  row.missingFlag = missingFlag(asRead);
  row.storedSize = fileSize(asRead);
  row.change = change;
  const std::string_view path = scan.lookupPath;
  row.path = path.substr(0, path.find('\0'));
  // The facts are the scan's own lookup's: the row tells what decided the
  // record's outcome, never what a later look would see.
  const FileLookup& lookup = scan.hostFiles.lookup;
  if (outcome == ReportOutcome::kSkipped) {
    row.note = "excluded by /E";
  } else if (outcome == ReportOutcome::kFound) {
    const FoundHostFile& found = lookup.LastFound();
    row.size = found.size;
    row.modified = found.modified;
    JoinHostPath(found.directory, found.name, scan.reportHostPath);
    row.hostPath = scan.reportHostPath;
  } else if (lookup.LastMiss() == MissReason::kNotDosName) {
    row.note = MissReasonText(ReasonForNotDosName(scan.hostFiles, scan.lookupPath));
  } else {
    row.note = MissReasonText(lookup.LastMiss());
  }
  if (scan.areaRefused) {
    scan.reportNote.assign(row.note);
    if (!scan.reportNote.empty()) scan.reportNote += "; ";
    scan.reportNote += kNotWrittenNote;
    row.note = scan.reportNote;
  }
  if (const int err = report->Add(row); err != 0) {
    RaiseReportError(err, report->Path());
  }
}

// An area database that turns out to be one of the run's CSV files (a
// report named after it that was empty or an earlier report) ends the run
// before anything of the area is written or reported.
RunStop CheckNotCsvOutput(const RunSettings& settings, HostFileSystem& files,
                          const RecordFile& areaFile, const DatabaseRecord& area) {
  for (const CsvOutputFile* output : settings.csvOutputs) {
    if (!IsSameFile(*output, files.host, areaFile.handle)) continue;
    std::string line = "faprobe: the area database ";
    AppendVisibleCp437(areaFile.path, line);
    line += " of area ";
    const char id = static_cast<char>(areaId(area));
    AppendVisibleCp437(std::string_view(&id, 1), line);
    line += " is the " + output->kind + " ";
    AppendVisibleHostText(output->path, line);
    line += "; the run ends before that area is written\n";
    return OutputIsDatabaseEnding(std::move(line));
  }
  return std::nullopt;
}

// What the area's directory (its file path without blanks at either end,
// in `directory`) means on the host.
DosPathFacts AreaDirectoryFacts(HostFileSystem& files, const DatabaseRecord& area,
                                std::string& directory) {
  directory.assign(trimBlanks(filePath(area)));
  std::string asDirectory = directory;
  AppendToDirectory(asDirectory, {});
  return DescribeDosPath(files, asDirectory);
}

// A completed run's warning when the area's directory is not there, or is
// there with no entry at all (a mount point whose share did not mount):
// every file of it was counted missing for that reason alone.
void CheckAreaDirectory(ScanWork& scan, NoticeSink& notices, const DatabaseRecord& area) {
  if (scan.areaMissing == 0) return;
  std::string directory;
  const DosPathFacts facts = AreaDirectoryFacts(scan.hostFiles, area, directory);
  const char id = static_cast<char>(areaId(area));
  if (!facts.directoryExists) {
    WarnAtCompletion(notices,
                     AreaDirectoryWarning(id, title(area), directory, facts, scan.areaMissing));
  } else if (HoldsNoEntry(scan.hostFiles, facts.hostPath)) {
    WarnAtCompletion(notices, EmptyAreaDirectoryWarning(id, title(area), directory, facts.hostPath,
                                                        scan.areaMissing));
  }
}

// With --max-missing, before the area's first write: its lookups alone,
// then the decision. An area in which more than the limit of the records
// would be newly marked missing is refused: the scan shows, counts and
// reports its records as it does any other area's, and writes none of
// them (a dry run checks no write of it: the real run makes none).
RunStop DecideAreaWrites(RunState& state, const DatabaseRecord& area, int64_t recordCount,
                         Lookahead& lookahead, bool excluded) {
  state.scan.areaRefused = false;
  const int percent = state.asked.settings.maxMissingPercent;
  if (percent < 0 || excluded || recordCount == 0) return std::nullopt;
  MissingShare share;
  if (RunStop stop = CountNewlyMissing(state, area, recordCount, lookahead, share)) return stop;
  if (!ExceedsPercent(share, percent)) return std::nullopt;
  state.scan.areaRefused = true;
  std::string directory;
  const DosPathFacts facts = AreaDirectoryFacts(state.scan.hostFiles, area, directory);
  Warn(state.notices,
       MaxMissingWarning(AreaName{static_cast<char>(areaId(area)), title(area)}, directory,
                         facts.hostPath, share.newlyMissing, share.records, PercentRoundedUp(share),
                         percent, !WritesBoard(state.asked.settings)));
  return std::nullopt;
}

// Opens a file of the scan and answers its length and whether the open
// created it. A dry run creates nothing: a missing file is taken as
// empty, as when it has just been created, and is left not open.
// A missing file, or one the real run could not write, ends the dry run
// with the error that the real run's open or write would meet, from the
// same place.
OpenedDatabase OpenForScan(const RunSettings& settings, HostFileSystem& files, RecordFile& file,
                           std::string_view path, uint16_t recordLength,
                           bool configuration = false) {
  const std::source_location where = std::source_location::current();
  OpenedDatabase opened;
  if (settings.readOnly) {
    // A read-only run neither creates a missing file nor asks whether it
    // could: the file counts as empty.
    if (file.OpenIfPresent(files, path, recordLength, where)) {
      opened.length = file.LengthInBytes();
    } else {
      opened.created = true;
      opened.hostPath = ResolveRecordFilePath(files, path).path;
    }
    return opened;
  }
  if (settings.dryRun) {
    if (file.OpenForDryRun(files, path, recordLength, !configuration, where)) {
      opened.length = file.LengthInBytes();
    } else {
      opened.created = true;
      opened.hostPath = ResolveRecordFilePath(files, path).path;
    }
    return opened;
  }
  if (configuration) {
    file.OpenForReading(files, path, recordLength, where);
  } else {
    file.Open(files, path, recordLength, where);
  }
  opened.length = file.LengthInBytes();
  opened.created = file.created;
  opened.hostPath = file.hostPath;
  return opened;
}

// The metrics file is renamed over its name at the end of the run: the
// area database just opened is noted, so that the rename never replaces
// it (an empty database passes the checks the metrics file had before the
// run). One status of the open file per area, with --metrics only.
void NoteForMetrics(const RunSettings& settings, ScanWork& scan) {
  if (settings.metrics == nullptr || !scan.areaFile.handle.isOpen()) return;
  const HostResult<FileStatus> status = scan.hostFiles.host.StatusOfOpenFile(scan.areaFile.handle);
  if (status.ok()) settings.metrics->NoteBoardFile(status.value().identity);
}

// Opens the area's database for the scan. An error of the open says where
// its path came from: SYSPATHS.CFG's data path and the base name of the
// area's record of DATABASE.CFG, the fields to correct when the path is
// wrong.
OpenedDatabase OpenAreaDatabase(RunState& state, const DatabaseRecord& area, int64_t areaNumber,
                                std::string_view databasePath) {
  try {
    return OpenForScan(state.asked.settings, state.scan.hostFiles, state.scan.areaFile,
                       databasePath, kFileRecordLength);
  } catch (RunError& error) {
    if (error.origin.empty()) {
      const char id = static_cast<char>(areaId(area));
      error.origin = "the path is SYSPATHS.CFG's data path '" +
                     VisibleCp437(trimBlanks(dataPath(state.areas.sysPaths))) +
                     "' with the base name '" + VisibleCp437(baseName(area)) +
                     "' of DATABASE.CFG record " + std::to_string(areaNumber) + " (area " +
                     VisibleCp437(std::string_view(&id, 1)) + ")";
    }
    throw;
  }
}

// What became of one record of the area database.
enum class RecordOutcome {
  kDone,      // written back; the area goes on
  kExcluded,  // the area's directory is excluded: the area ends, nothing written
  kCutShort,  // the database no longer holds the whole record: the area ends
  kStopped,   // the run stops at the key poll before the lookup (`stop` tells how)
};

// The write-back of record n, whose file the scan looked up in the record
// `asRead`. The record is read again just before the write, and the rules
// are applied to what it holds then, so that what the board wrote into it
// meanwhile is kept; only the span of bytes that the rules change is
// written, so what the board writes outside it at any time survives. A
// record that the board gave another file name meanwhile is left as the
// board wrote it: the lookup was of the name before.
RecordOutcome WriteBack(ScanWork& scan, NoticeSink& notices, const DatabaseRecord& area, int64_t n,
                        const FileRecord& asRead, const RecordUpdate& update,
                        std::source_location where) {
  FileRecord& record = scan.recordNow;
  if (!scan.areaFile.RereadForWriteBack(n, record.bytes, where)) {
    return RecordOutcome::kCutShort;
  }
  if (fileName(record) != fileName(asRead)) {
    Warn(notices, RenamedRecordLine(static_cast<char>(areaId(area)), title(area),
                                    scan.areaFile.path, n, fileName(asRead), fileName(record)));
    return RecordOutcome::kDone;
  }
  const RecordSpan span = ChangedSpan(record, update);
  ApplyUpdate(record, update);
  scan.areaFile.WriteRecordSpan(n, record.bytes, span.first, span.last, where);
  return RecordOutcome::kDone;
}

// Counts a record that was looked up in the area's figures, and judges
// what changed in it since the last run that wrote it: from the record as
// read, before any rule, so a dry run, a read-only run and a real run judge
// it alike.
RecordChange CountRecord(const RunSettings& settings, const ScanWork& scan,
                         const FileRecord& asRead, bool found) {
  AreaFigures& figures = settings.figures->areas.back();
  if (found) {
    ++figures.found;
    figures.foundBytes += scan.hostFiles.lookup.LastFound().size;
  } else {
    ++figures.missing;
  }
  const RecordChange change =
      ChangeOf(missingFlag(asRead), fileSize(asRead), found, scan.findResult.size);
  settings.figures->CountChange(change);
  return change;
}

// One record of the area database. A record that another program's
// truncation has taken out of the file, wholly or in part, is not shown,
// counted or written (a write would grow the file again with a record
// the board never had); one cut off after it was shown is not written.
RecordOutcome ScanFileRecord(RunState& state, const DatabaseRecord& area, int64_t recordNumber,
                             RunStop& stop) {
  ScanWork& scan = state.scan;
  const RunSettings& settings = state.asked.settings;
  FileRecord& record = scan.recordAsRead;
  if (!scan.areaFile.ReadWholeRecord(recordNumber, record.bytes)) {
    return RecordOutcome::kCutShort;
  }
  CountOne(state.found.counters.processed);

  const std::string_view areaPath = trimBlanks(filePath(area));
  if (IsExcluded(areaPath, state.asked.options.excludedDrives)) {
    scan.lookupPath.assign(areaPath);
    SetColor(state.asked.colors.colorNotice, 0);
    WriteText("  Skipped  ", false);
    SetColor(kColorPlain, 0);
    WriteText("     ", false);
    WriteText(scan.lookupPath, true);
    ++settings.figures->areas.back().skipped;
    ReportRecord(settings, scan, area, recordNumber, ReportOutcome::kSkipped, record,
                 RecordChange::kNone);
    return RecordOutcome::kExcluded;
  }
  BuildLookupPath(scan.lookupPath, area, record);

  if ((stop = CheckEscape())) return RecordOutcome::kStopped;
  const bool found =
      FindFile(scan.hostFiles, scan.lookupPath, scan.lookupAttribute, scan.findResult) == 0;
  if (found && settings.audit != nullptr) {
    settings.audit->RecordFound(recordNumber, trimBlanks(fileName(record)),
                                scan.hostFiles.lookup.LastFound());
  }
  RecordUpdate update;
  if (found) {
    ShowFound(state.asked, state.scan, state.found.counters, update);
  } else {
    ShowMissing(state.asked.colors, scan.lookupPath, state.found.counters);
    ++scan.areaMissing;
  }
  const RecordChange change = CountRecord(settings, state.scan, record, found);
  // A dry run writes nothing back, but ends where the write would fail; a
  // read-only run writes nothing back; an area that --max-missing refused
  // is not written at all.
  const std::source_location writeBack = std::source_location::current();
  RecordOutcome outcome = RecordOutcome::kDone;
  if (scan.areaRefused) {
    state.found.shownNotWritten = true;
  } else if (settings.dryRun) {
    scan.areaFile.CheckWriteInPlace(writeBack);
  } else if (!settings.readOnly) {
    outcome = WriteBack(scan, state.notices, area, recordNumber, record, update, writeBack);
  }
  ReportRecord(settings, scan, area, recordNumber,
               found ? ReportOutcome::kFound : ReportOutcome::kMissing, record, change);
  return outcome;
}

// The end of an area's write-backs, however the area ends: a look at the
// database's length after the last write, and its writes flushed to the
// disk. A cut that a look after a write-back saw, with the file ending at
// or past that write's end, is told as such: the write may have grown the
// file again past the other program's cut, and nothing here mends that.
// Any other cut (seen before a write, or after one whose bytes the file no
// longer reaches) is told with the lengths at the open and now.
void EndAreaWrites(RunState& state, int64_t openedLength, bool cutSeen) {
  const RunSettings& settings = state.asked.settings;
  ScanWork& scan = state.scan;
  CutAfterWrite late;
  if (WritesBoard(settings)) late = scan.areaFile.FinishWrites();
  if (late.mayHaveGrown()) {
    state.found.areaCutShort = true;
    Warn(state.notices, CutAfterWriteLine(scan.areaFile.path, late.record, late.proved, late.now));
  } else if (cutSeen || late.record != 0) {
    state.found.areaCutShort = true;
    Warn(state.notices,
         ShrunkDatabaseLine(scan.areaFile.path, openedLength, scan.areaFile.LengthInBytes()));
  }
}

// Closes the area database on every way out of its area, an error report
// among them; close flushes what finishWrites has not.
struct AreaDatabaseGuard {
  RecordFile& file;
  explicit AreaDatabaseGuard(RecordFile& database) : file(database) {}
  AreaDatabaseGuard(const AreaDatabaseGuard&) = delete;
  AreaDatabaseGuard& operator=(const AreaDatabaseGuard&) = delete;
  ~AreaDatabaseGuard() { file.Close(); }
};

// The audit's plan: which chosen areas of DATABASE.CFG share which
// directory, read before the scan so that a directory can be judged once
// its last area is done. A terminating signal ends the walk at once.
RunStop PlanAudit(RunState& state, FileAudit& audit, int64_t areaCount) {
  const RunSettings& settings = state.asked.settings;
  ScanWork& scan = state.scan;
  for (const CsvOutputFile* output : settings.csvOutputs) audit.PassOver(output->identity);
  DatabaseRecord area;
  for (int64_t n = 1; n < areaCount; ++n) {
    if (const int signalNumber = PendingSignal(); signalNumber != 0) {
      return SignalEnding(signalNumber);
    }
    scan.configFile.ReadRecord(n, area.bytes);
    if (!IsChosen(state.areas, area)) continue;
    audit.PlanArea(scan.hostFiles, n, area,
                   IsExcluded(trimBlanks(filePath(area)), state.asked.options.excludedDrives));
  }
  for (std::string& note : audit.FinishPlan()) Note(state.notices, note);
  return std::nullopt;
}

RunStop ScanArea(RunState& state, Lookahead& lookahead, int64_t areaNumber, PassOverPoll& poll) {
  const RunSettings& settings = state.asked.settings;
  ScanWork& scan = state.scan;
  WriteProgressIfAsked(state);
  DatabaseRecord area;
  scan.configFile.ReadRecord(areaNumber, area.bytes);
  state.found.areaIdsSeen[areaId(area)] = true;
  if (!IsChosen(state.areas, area)) {
    return CheckWhilePassingOver(poll);
  }
  scan.progressArea = ProgressAreaText(static_cast<char>(areaId(area)), title(area));
  SetColor(state.asked.colors.colorLabel, 0);
  WriteText("Working on: ", false);
  SetColor(state.asked.colors.colorMain, 0);
  WriteText(title(area), true);
  CountOne(state.found.counters.directories);
  settings.figures->BeginArea(static_cast<char>(areaId(area)), std::string(title(area)));

  if (RunStop stop = CheckEscape()) return stop;
  scan.areaMissing = 0;
  const std::string databasePath = areaDatabasePath(dataDir(state.areas.sysPaths), area);
  const OpenedDatabase opened = OpenAreaDatabase(state, area, areaNumber, databasePath);
  const AreaDatabaseGuard closing(scan.areaFile);
  NoteForMetrics(settings, scan);
  if (RunStop stop = CheckNotCsvOutput(settings, scan.hostFiles, scan.areaFile, area)) return stop;
  CheckAreaDatabase(state, area, databasePath, opened);
  const int64_t openedLength = opened.length;
  const int64_t recordCount = FileRecordCount(openedLength);
  const bool excluded = IsExcluded(trimBlanks(filePath(area)), state.asked.options.excludedDrives);
  if (RunStop stop = DecideAreaWrites(state, area, recordCount, lookahead, excluded)) return stop;
  if (settings.audit != nullptr) settings.audit->BeginArea(areaNumber, recordCount);
  // An excluded area ends at its first record: nothing to look ahead for.
  // The area's lookahead ends on every way out of the loop.
  const AreaLookahead ahead(lookahead, scan.hostFiles, scan.areaFile, filePath(area),
                            excluded ? 0 : recordCount);
  RunStop stop;
  bool cutSeen = false;
  for (int64_t n = 1; n <= recordCount; ++n) {
    WriteProgressIfAsked(state);
    lookahead.Advance(n);
    const RecordOutcome outcome = ScanFileRecord(state, area, n, stop);
    cutSeen = outcome == RecordOutcome::kCutShort;
    if (outcome != RecordOutcome::kDone) break;
  }
  EndAreaWrites(state, openedLength, cutSeen);
  if (ScanReport* report = settings.report) {
    if (const int err = report->AddTotal(settings.figures->areas.back()); err != 0) {
      RaiseReportError(err, report->Path());
    }
  }
  if (stop) return stop;
  CheckAreaDirectory(scan, state.notices, area);
  if (scan.areaMissing != 0) ++state.found.areasWithMissing;
  if (settings.audit != nullptr) {
    for (std::string& note : settings.audit->EndArea()) Note(state.notices, note);
  }
  return std::nullopt;
}

}  // namespace

RunStop CheckEscape() {
  if (const int signalNumber = PendingSignal(); signalNumber != 0) {
    return SignalEnding(signalNumber);
  }
  const PolledKey polled = PollKey();
  if (RunStop stop = StopFor(polled.stop)) return stop;
  // On a terminal, Ctrl+C and Ctrl+Break end the scan as SIGINT would.
  if ((polled.key == kCtrlC || polled.key == kCtrlBreak) && !ConsoleInputRedirected()) {
    return SignalEnding(kInterruptSignal);
  }
  if (polled.key.size() == 1 && polled.key.front() == kEscape) {
    return EndingOf(RunEndKind::kEscape);
  }
  return std::nullopt;
}

RunStop CheckWhilePassingOver(PassOverPoll& poll) {
  if (const int signalNumber = PendingSignal(); signalNumber != 0) {
    return SignalEnding(signalNumber);
  }
  if (ConsoleInputRedirected()) return std::nullopt;
  const int64_t now = poll.clock.Monotonic();
  if (now < poll.nextKeyPollNs + kPassOverKeyPauseNs) return std::nullopt;
  poll.nextKeyPollNs = now;
  return CheckEscape();
}

RunStop ScanAreas(RunState& state) {
  const int64_t areaCount = DatabaseRecordCount(
      OpenForScan(state.asked.settings, state.scan.hostFiles, state.scan.configFile, "DATABASE.CFG",
                  kDatabaseRecordLength, true)
          .length);
  CheckLastDatabaseRecord(state, areaCount);
  if (FileAudit* audit = state.asked.settings.audit) {
    if (RunStop stop = PlanAudit(state, *audit, areaCount)) return stop;
  }
  // Only a stamp on the screen needs the found files' packed times.
  state.scan.hostFiles.lookup.PackStamps(state.asked.options.stampDate);
  // Only the audit asks which file a match was.
  state.scan.hostFiles.lookup.TellIdentities(state.asked.settings.audit != nullptr);
  // The workers live as long as the scan: every end of the run (ESC, a
  // signal, an error report) leaves through here, which stops and joins
  // them before the run goes on to its end.
  Lookahead lookahead(LookaheadWorkersFromEnvironment(), RealWarmerHost(), state.scan.clock);
  // The last record is never visited; with a count of 0 or 1 none is.
  PassOverPoll poll(state.scan.clock);
  RunStop stop;
  for (int64_t n = 1; n < areaCount && !stop; ++n) stop = ScanArea(state, lookahead, n, poll);
  if (FileAudit* audit = state.asked.settings.audit) audit->WriteTotals();
  // The report's rows held back go out on every end of the scan (after an
  // error report, main writes them).
  if (ScanReport* report = state.asked.settings.report) {
    if (const int err = report->Flush(); err != 0) RaiseReportError(err, report->Path());
  }
  if (stop) return stop;
  CheckChosenIdentifiers(state);
  if (state.asked.settings.audit != nullptr) state.asked.settings.audit->Complete();
  WriteText("", true);
  return std::nullopt;
}

}  // namespace faprobe
