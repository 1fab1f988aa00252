#include "outputs/file_audit.h"

#include <algorithm>
#include <optional>

#include "base/ascii_text.h"
#include "base/visible_text.h"
#include "dos/dos_name_rules.h"
#include "dos/dos_path_resolve.h"
#include "dos/host_directory.h"
#include "dos/host_file_system.h"
#include "host/host_error.h"
#include "outputs/audit_rows.h"
#include "outputs/scan_report.h"
#include "records/record_layout.h"
#include "records/records.h"
#include "texts/byte_size_text.h"
#include "texts/counted.h"
#include "texts/host_path_text.h"

namespace faprobe {

namespace {

constexpr std::string_view kAuditLine = "faprobe: audit: ";

// Why an entry that is no file a record can name is listed; empty for a
// regular file that some record's name could reach.
std::string_view UnmatchableNote(const std::string& name, EntryKind kind) {
  switch (kind) {
    case EntryKind::kDirectory:
      return "subdirectory";
    case EntryKind::kBrokenLink:
      return "symbolic link that leads nowhere";
    case EntryKind::kOther:
      return "not a regular file";
    case EntryKind::kRegular:
      break;
  }
  switch (WhyNoRecordNames(name, layout::file::kFileNameWidth)) {
    case UnnameableReason::kNone:
      return {};
    case UnnameableReason::kHidden:
      return "hidden: the name begins with a dot";
    case UnnameableReason::kSeparator:
      return "not a DOS name: holds a backslash";
    case UnnameableReason::kBlankOrDot:
      return "not a DOS name: a blank at its start, or a blank or dot at the end of a part";
    case UnnameableReason::kTooLong:
      return "not a DOS name: longer than the 12 characters of a record's file name";
    case UnnameableReason::kBadName:
      break;
  }
  switch (FindNameFault(name)) {
    case NameFault::kSeveralDots:
      return "not a DOS name: more than one dot";
    case NameFault::kNoBase:
      return "not a DOS name: nothing before the dot";
    case NameFault::kForbiddenByte:
    case NameFault::kNone:
      break;
  }
  return "not a DOS name: holds a character DOS names cannot hold";
}

}  // namespace

std::string FileAudit::Open(const std::string& path, OutputFormat format) {
  format_ = format;
  const std::string header = AuditHeader();
  return OpenCsvOutputFile(*host_, path, "audit",
                           format == OutputFormat::kCsv ? header : std::string(), file_,
                           {header, std::string(kAuditJsonStart)});
}

void FileAudit::PlanArea(HostFileSystem& files, int64_t areaNumber, const DatabaseRecord& area,
                         bool excluded) {
  Area planned;
  planned.areaNumber = areaNumber;
  planned.id = static_cast<char>(areaId(area));
  planned.title = std::string(title(area));
  planned.directory = std::string(trimBlanks(filePath(area)));
  std::string asDirectory = planned.directory;
  AppendToDirectory(asDirectory, {});
  ResolvedDosPath resolved;
  host_ = &files.host;
  files.paths.Resolve(asDirectory, true, resolved);
  FileIdentity identity;
  int hostError = 0;
  const bool haveDirectory = resolved.fault == PathFault::kNone &&
                             DirectoryIdentity(*host_, resolved.hostDirectory, identity, hostError);
  if (excluded) {
    skipped_.push_back({planned.id, planned.directory, "excluded by /E"});
    // Its records are not looked up, so a directory it shares with an
    // audited area cannot be judged: what it offers would look orphaned.
    if (haveDirectory) withheldBy_.push_back({identity, planned.id});
    return;
  }
  if (resolved.fault == PathFault::kUnmappedDrive) {
    const char drive = StartsWithDrive(planned.directory) ? AsciiUpper(planned.directory[0]) : '?';
    skipped_.push_back(
        {planned.id, planned.directory, std::string("drive ") + drive + ": is not mapped"});
    return;
  }
  // A directory that is not there holds nothing to judge; the scan finds
  // every file of the area missing and says so.
  if (!haveDirectory) return;
  std::size_t group = 0;
  while (group < directories_.size() && !(directories_[group].identity == identity)) ++group;
  if (group == directories_.size()) {
    directories_.push_back({});
    directories_.back().hostPath = resolved.hostDirectory;
    directories_.back().identity = identity;
  }
  planned.group = group;
  directories_[group].areas.push_back(areas_.size());
  directories_[group].lastAreaNumber = areaNumber;
  byHostPath_.emplace(resolved.hostDirectory, Reach{group, kNone, {}});
  areas_.push_back(std::move(planned));
}

std::vector<std::string> FileAudit::FinishPlan() {
  // An area's directory may lie inside another's.
  for (auto& [hostPath, reach] : byHostPath_) FindOuter(hostPath, reach);
  std::vector<std::string> notes = SkippedNotes();
  for (Directory& directory : directories_) {
    std::string excluders;
    std::size_t count = 0;
    for (const auto& [identity, id] : withheldBy_) {
      if (!(identity == directory.identity)) continue;
      if (count++ > 0) excluders += ", ";
      AppendVisibleCp437(std::string_view(&id, 1), excluders);
    }
    if (count == 0) continue;
    directory.withheld = true;
    std::string line(kAuditLine);
    line += "directory ";
    AppendVisibleCp437(areas_[directory.areas.front()].directory, line);
    line += " not audited: it is also the directory of ";
    line += ForCount(count, "area ", "areas ");
    line += excluders + ", which /E excludes\n";
    notes.push_back(std::move(line));
  }
  return notes;
}

std::vector<std::string> FileAudit::SkippedNotes() const {
  if (skipped_.empty()) return {};
  std::string line(kAuditLine);
  line += "not audited: ";
  for (std::size_t i = 0; i < skipped_.size(); ++i) {
    if (i > 0) line += "; ";
    line += "area ";
    AppendVisibleCp437(std::string_view(&skipped_[i].id, 1), line);
    line += " (";
    AppendVisibleCp437(skipped_[i].directory, line);
    line += ", " + skipped_[i].why + ")";
  }
  line += '\n';
  return {line};
}

void FileAudit::BeginArea(int64_t areaNumber, int64_t recordCount) {
  current_ = kNone;
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    if (areas_[i].areaNumber == areaNumber) current_ = i;
  }
  if (current_ == kNone || recordCount <= 0) return;
  // Room for the records of the area, made once rather than grown; no more
  // than a large directory holds, since a database may be mostly holes.
  const std::size_t records = std::min<std::size_t>(static_cast<std::size_t>(recordCount), 1 << 17);
  Directory& directory = directories_[areas_[current_].group];
  directory.named.reserve(directory.named.size() + records);
}

const FileAudit::Reach& FileAudit::DirectoryOf(const std::string& hostPath) {
  if (lastReach_ != nullptr && hostPath == lastHostPath_) return *lastReach_;
  lastHostPath_ = hostPath;
  lastReach_ = &DirectoryOfPath(hostPath);
  return *lastReach_;
}

const FileAudit::Reach& FileAudit::DirectoryOfPath(const std::string& hostPath) {
  if (const auto known = byHostPath_.find(hostPath); known != byHostPath_.end()) {
    return known->second;
  }
  // A record whose name leads out of its area's directory: the directory
  // is one of the audited ones only when it is the same directory.
  Reach reach;
  FileIdentity identity;
  int hostError = 0;
  if (DirectoryIdentity(*host_, hostPath, identity, hostError)) {
    for (std::size_t i = 0; i < directories_.size(); ++i) {
      if (directories_[i].identity == identity) reach.group = i;
    }
  }
  FindOuter(hostPath, reach);
  return byHostPath_.emplace(hostPath, std::move(reach)).first->second;
}

// The names of `hostPath` are taken off from its end until what is left is
// a directory known here: an audited one, whose subdirectory the last name
// taken off is, or one whose place is known already. Only the paths that
// the plan and the lookups gave are compared; nothing is asked of the host.
void FileAudit::FindOuter(std::string_view hostPath, Reach& reach) const {
  std::string path(hostPath);
  while (true) {
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos || path.size() == 1) return;
    std::string child = path.substr(cut + 1);
    path.resize(cut == 0 ? 1 : cut);  // the root keeps its "/"
    if (child.empty()) continue;      // a doubled separator
    const auto known = byHostPath_.find(path);
    if (known == byHostPath_.end()) continue;
    if (known->second.group != kNone) {
      reach.outer = known->second.group;
      reach.subdirectory = std::move(child);
    } else {
      reach.outer = known->second.outer;
      reach.subdirectory = known->second.subdirectory;
    }
    return;
  }
}

void FileAudit::RecordFound(int64_t recordNumber, std::string_view fileName,
                            const FoundHostFile& found) {
  if (current_ == kNone) return;
  const Reach& reach = DirectoryOf(found.directory);
  NoteName(reach.group, recordNumber, found.name, false);
  NoteName(reach.outer, recordNumber, reach.subdirectory, true);
  const std::optional<FirstFind> first = firstFound_.Note(found.identity, {current_, recordNumber});
  if (!first) return;
  const Area& area = areas_[current_];
  std::string note = "same file as area ";
  AppendVisibleCp437(std::string_view(&areas_[first->area].id, 1), note);
  note += " record " + std::to_string(first->record);
  std::string hostPath;
  JoinHostPath(found.directory, found.name, hostPath);
  AuditRow row;
  row.kind = AuditKind::kDuplicate;
  row.areaId = area.id;
  row.title = area.title;
  row.record = recordNumber;
  row.directory = area.directory;
  row.hostPath = hostPath;
  row.name = fileName;
  row.nameIsCp437 = true;
  row.size = found.size;
  row.modified = found.modified;
  row.note = note;
  WriteRow(row);
  ++counts_.duplicates;
  ++areas_[current_].found.duplicates;
}

// Record `recordNumber` found a file that is entry `name` of the audited
// directory `group` (none: kNone), or lies in its subdirectory `name`.
void FileAudit::NoteName(std::size_t group, int64_t recordNumber, const std::string& name,
                         bool subdirectory) {
  if (group == kNone) return;
  Directory& directory = directories_[group];
  if (!directory.judged) {
    directory.named.push_back(name);
  } else if (!directory.withheld) {
    NoteLateName(directory, recordNumber, name, subdirectory);
  }
}

// A record whose name leads into a directory judged already, by way of
// "..", or into its subdirectory: its file may stand as an orphan there,
// the subdirectory as unmatchable. Once per directory.
void FileAudit::NoteLateName(Directory& directory, int64_t recordNumber, const std::string& name,
                             bool subdirectory) {
  if (directory.namedLate) return;
  directory.namedLate = true;
  std::string line(kAuditLine);
  line += "area ";
  AppendVisibleCp437(std::string_view(&areas_[current_].id, 1), line);
  line += " record " + std::to_string(recordNumber) + (subdirectory ? " leads into " : " names ");
  AppendVisibleHostText(name, line);
  line += " in the directory of area ";
  AppendVisibleCp437(std::string_view(&areas_[directory.areas.front()].id, 1), line);
  line += subdirectory
              ? ", judged before; a row may call that subdirectory unmatchable\n"
              : ", judged before; a row may call a file there an orphan that a record names\n";
  lateNotes_.push_back(std::move(line));
}

std::vector<std::string> FileAudit::EndArea() {
  std::vector<std::string> notes;
  notes.swap(lateNotes_);
  if (current_ == kNone) return notes;
  const int64_t areaNumber = areas_[current_].areaNumber;
  current_ = kNone;
  for (Directory& directory : directories_) {
    if (!directory.judged && directory.lastAreaNumber == areaNumber) Judge(directory, notes);
  }
  return notes;
}

// The note of an orphan row: "no record of areas A, B names it".
std::string FileAudit::OrphanNote(const Directory& directory) const {
  std::string note = "no record of ";
  note += ForCount(directory.areas.size(), "area ", "areas ");
  for (std::size_t i = 0; i < directory.areas.size(); ++i) {
    if (i > 0) note += ", ";
    AppendVisibleCp437(std::string_view(&areas_[directory.areas[i]].id, 1), note);
  }
  note += " names it";
  return note;
}

void FileAudit::Judge(Directory& directory, std::vector<std::string>& notes) {
  directory.judged = true;
  std::vector<std::string> named;
  named.swap(directory.named);  // let go with the judgement
  if (directory.withheld) return;
  DirectoryListing listing(*host_);
  std::sort(named.begin(), named.end());
  if (const int err = listing.List(directory.hostPath); err != 0) {
    std::string line(kAuditLine);
    line += "cannot list ";
    AppendVisibleHostPath(directory.hostPath, line);
    line += ": ";
    AppendVisibleHostText(HostErrorText(err), line);
    line += "; its entries are not audited\n";
    notes.push_back(std::move(line));
    return;
  }
  const Area& first = areas_[directory.areas.front()];
  const std::string orphanNote = OrphanNote(directory);
  std::string hostPath;
  auto nextNamed = named.cbegin();  // both in byte order: one walk over each
  for (const ListedEntry& entry : listing.Entries()) {
    while (nextNamed != named.cend() && *nextNamed < entry.name) ++nextNamed;
    // A file a record names, or a subdirectory a record leads into, is no
    // finding; what a subdirectory holds is not judged.
    if ((entry.kind == EntryKind::kRegular || entry.kind == EntryKind::kDirectory) &&
        nextNamed != named.cend() && *nextNamed == entry.name) {
      continue;
    }
    EntryStatus status;
    const bool stated = listing.Status(entry.name, status);
    if (stated &&
        std::find(passedOver_.begin(), passedOver_.end(), status.identity) != passedOver_.end()) {
      continue;
    }
    // What a listing calls a regular file may be none: wine lists a FIFO of
    // a Linux directory as one. The stat tells.
    const EntryKind kind = stated && entry.kind == EntryKind::kRegular ? status.kind : entry.kind;
    const std::string_view unmatchable = UnmatchableNote(entry.name, kind);
    JoinHostPath(directory.hostPath, entry.name, hostPath);
    AuditRow row;
    row.kind = unmatchable.empty() ? AuditKind::kOrphan : AuditKind::kUnmatchable;
    row.areaId = first.id;
    row.title = first.title;
    row.directory = first.directory;
    row.hostPath = hostPath;
    row.name = entry.name;
    row.note = unmatchable.empty() ? std::string_view(orphanNote) : unmatchable;
    if (stated) {
      row.modified = status.modified;
      if (kind == EntryKind::kRegular) row.size = status.size;
    }
    WriteRow(row);
    AuditCounts& ofArea = areas_[directory.areas.front()].found;
    if (unmatchable.empty()) {
      ++counts_.orphans;
      ++ofArea.orphans;
      counts_.orphanBytes += row.size.value_or(0);
      ofArea.orphanBytes += row.size.value_or(0);
    } else {
      ++counts_.unmatchable;
      ++ofArea.unmatchable;
    }
  }
  ++counts_.directories;
}

void FileAudit::WriteRow(const AuditRow& row) {
  if (const int err = WriteCsvRow(file_, AuditLine(row, format_)); err != 0) {
    RaiseReportError(err, file_.path);
  }
}

void FileAudit::WriteTotals() {
  if (format_ != OutputFormat::kJsonLines) return;
  std::string rows;
  for (const Area& area : areas_) {
    AuditAreaTotals totals;
    totals.areaId = area.id;
    totals.title = area.title;
    totals.directory = area.directory;
    totals.orphans = area.found.orphans;
    totals.orphanBytes = area.found.orphanBytes;
    totals.duplicates = area.found.duplicates;
    totals.unmatchable = area.found.unmatchable;
    rows += AuditTotalLine(totals);
  }
  if (const int err = WriteCsvRow(file_, rows); err != 0) RaiseReportError(err, file_.path);
}

std::string FileAudit::EndLine() const {
  std::string line(kAuditLine);
  if (!complete_) line += "partial, the run ended before every directory was judged: ";
  line += Counted(counts_.orphans, "orphan", "orphans") + " (" + ByteSizeText(counts_.orphanBytes) +
          "), " + Counted(counts_.duplicates, "duplicate", "duplicates") + ", " +
          std::to_string(counts_.unmatchable) + " unmatchable in " +
          Counted(counts_.directories, "directory", "directories");
  if (!complete_) line += " so far";
  line += "; see ";
  AppendVisibleHostText(file_.path, line);
  line += '\n';
  return line;
}

}  // namespace faprobe
