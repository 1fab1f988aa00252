// The audit of --audit=FILE, made in the same pass as the scan and only
// reading: the files in the directories of the checked areas that no
// record names (orphans), the entries that no record's name can reach
// (unmatchable), and the host files found for more than one record
// (duplicates).
//
// Before the scan, DATABASE.CFG tells which chosen areas share which host
// directory. During the scan the lookup of every record tells which entry
// it found; a directory is judged once the last of its areas has been
// scanned, against every record of all of them: listed once, each entry
// that no lookup found is a row. So the names a record can reach are
// exactly those the scan's lookup reaches, and only one directory's
// listing is held at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dos/directory_listing.h"
#include "dos/find_file.h"
#include "host/host.h"
#include "outputs/csv_output_file.h"
#include "outputs/first_finds.h"
#include "outputs/output_row.h"

namespace faprobe {

class HostFileSystem;
struct AuditRow;
struct DatabaseRecord;

struct AuditCounts {
  int64_t orphans = 0;
  int64_t orphanBytes = 0;  // the orphans' sizes, whole
  int64_t duplicates = 0;
  int64_t unmatchable = 0;
  int64_t directories = 0;  // directories judged
};

class FileAudit {
 public:
  // The audit's file is opened, checked and written through `host`, and
  // the board's directories are read through it until PlanArea names the
  // host of the board's files.
  explicit FileAudit(Host& host) : host_(&host) {}
  FileAudit(const FileAudit&) = delete;
  FileAudit& operator=(const FileAudit&) = delete;

  // Opens `path` as the audit's file in `format` (by the rules of
  // csv_output_file.h); StartCsvOutputFiles checks it and, in CSV, writes
  // the header row. An earlier audit in either format may be replaced.
  // Gives an empty text, or the line for standard error that says why it
  // could not be opened (the run then ends with kExitCannotCreate).
  std::string Open(const std::string& path, OutputFormat format = OutputFormat::kCsv);
  const std::string& Path() const { return file_.path; }
  // The open file, to tell it apart from the board's files.
  const CsvOutputFile& File() const { return file_; }
  CsvOutputFile& File() { return file_; }

  // Before the scan: a file of the run's own (the report, the audit) that
  // may lie in an area's directory, and is no finding there.
  void PassOver(const FileIdentity& file) { passedOver_.push_back(file); }
  // Before the scan, each chosen area in the order of DATABASE.CFG, and
  // whether /E excludes it.
  void PlanArea(HostFileSystem& files, int64_t areaNumber, const DatabaseRecord& area,
                bool excluded);
  // The plan is complete: gives the notes on standard error about the areas
  // and directories not audited.
  std::vector<std::string> FinishPlan();

  // The scan starts on the area of DATABASE.CFG record `areaNumber`, whose
  // database holds `recordCount` records.
  void BeginArea(int64_t areaNumber, int64_t recordCount);
  // The lookup of record `recordNumber` of the current area, named
  // `fileName` (code page 437, trimmed), found `found`.
  void RecordFound(int64_t recordNumber, std::string_view fileName, const FoundHostFile& found);
  // The area's scan is over: judges the directories whose last area it
  // was. Gives the notes for standard error that came up.
  std::vector<std::string> EndArea();
  // The scan went through every area: every directory has been judged.
  void Complete() { complete_ = true; }
  // However the scan ended: in JSON Lines, a row with the totals of each
  // audited area (what was found so far when the scan ended early).
  void WriteTotals();

  const AuditCounts& Counts() const { return counts_; }
  int64_t Findings() const { return counts_.orphans + counts_.duplicates + counts_.unmatchable; }
  // The audit's last line on standard error: its counts, the orphans'
  // size, and whether it is partial.
  std::string EndLine() const;

 private:
  // The host of the run's files, which PlanArea takes from them.
  Host* host_ = &RealHost();
  struct Area {
    int64_t areaNumber = 0;
    char id = ' ';
    std::string title;      // as stored
    std::string directory;  // the DOS directory, trimmed
    std::size_t group = 0;
    AuditCounts found;  // the rows that name the area
  };
  struct Directory {
    std::string hostPath;
    FileIdentity identity;
    std::vector<std::size_t> areas;  // in the order of DATABASE.CFG
    int64_t lastAreaNumber = 0;
    bool judged = false;
    bool withheld = false;   // shared with an area that /E excludes: never judged
    bool namedLate = false;  // a record named a file in it after its judgement
    // The entries the records' lookups found, and the subdirectories they
    // led into, in no order, once or more.
    std::vector<std::string> named;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Where a host directory that a lookup searched stands among the audited
  // ones.
  struct Reach {
    std::size_t group = kNone;  // the audited directory it is
    // The nearest audited directory it lies below, and the subdirectory of
    // that one it lies in: a record that leads there names the
    // subdirectory, which is then no finding.
    std::size_t outer = kNone;
    std::string subdirectory;
  };

  std::vector<std::string> SkippedNotes() const;
  void NoteName(std::size_t group, int64_t recordNumber, const std::string& name,
                bool subdirectory);
  void NoteLateName(Directory& directory, int64_t recordNumber, const std::string& name,
                    bool subdirectory);
  const Reach& DirectoryOf(const std::string& hostPath);
  const Reach& DirectoryOfPath(const std::string& hostPath);
  void FindOuter(std::string_view hostPath, Reach& reach) const;
  std::string OrphanNote(const Directory& directory) const;
  void Judge(Directory& directory, std::vector<std::string>& notes);
  void WriteRow(const AuditRow& row);

  CsvOutputFile file_;
  OutputFormat format_ = OutputFormat::kCsv;
  bool complete_ = false;
  AuditCounts counts_;
  std::vector<Area> areas_;
  std::vector<Directory> directories_;
  std::unordered_map<std::string, Reach> byHostPath_;
  struct Skipped {
    char id = ' ';
    std::string directory;
    std::string why;
  };
  std::vector<Skipped> skipped_;  // chosen areas that are not audited
  // The directories of excluded areas, with the area's identifier.
  std::vector<std::pair<FileIdentity, char>> withheldBy_;
  std::size_t current_ = kNone;
  // The directory the last record's lookup searched, and where it stands
  // among the audited ones: the records of an area are nearly all in the
  // same one.
  std::string lastHostPath_;
  const Reach* lastReach_ = nullptr;
  FirstFinds firstFound_;
  std::vector<std::string> lateNotes_;  // for standard error at the area's end
  std::vector<FileIdentity> passedOver_;
};

}  // namespace faprobe
