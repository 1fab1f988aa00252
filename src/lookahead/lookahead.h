// The scan's lookahead: while the scan works through an area database, a
// few workers read the records ahead of it (through a read-only handle of
// their own) and make the host calls that the scan's lookups of those
// records will make, so that on slow storage (a network share, a disk just
// started) the lookups overlap instead of waiting one after the other.
//
// The workers only warm the system's caches. The scan makes every lookup
// itself, in turn, and only its own answer counts: its output, its records
// and its key polls are the same with the lookahead as without it. Nothing
// a worker does can raise an error or write a byte.
//
// FAPROBE_LOOKAHEAD sets the number of workers, each with one lookup in
// flight; 0 turns the lookahead off (no thread is started, no file
// opened).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/clock.h"
#include "lookahead/lookahead_pool.h"
#include "lookahead/lookup_warmer.h"
#include "records/record_file.h"

namespace faprobe {

class HostFileSystem;

// Workers when FAPROBE_LOOKAHEAD is not set: tens of lookups in flight,
// which is what a network share needs to keep busy.
inline constexpr int kDefaultLookaheadWorkers = 32;
inline constexpr int kMaxLookaheadWorkers = 256;

// FAPROBE_LOOKAHEAD as a number of workers: a number from 0 to the maximum
// (larger ones give the maximum); unset, empty or not a number gives the
// default. Fewer when the process may open only a few files.
int LookaheadWorkersFromEnvironment();

class Lookahead {
 public:
  // The workers' host calls go to `host`, and the times the lookahead goes
  // by are read from `clock`; both must outlive every worker (the host's
  // own do).
  explicit Lookahead(int workers, WarmerHost& host = RealWarmerHost(),
                     const Clock& clock = HostClock());
  ~Lookahead();
  Lookahead(const Lookahead&) = delete;
  Lookahead& operator=(const Lookahead&) = delete;

  // The records of the area database `areaFile`, open through `files`
  // (records 1 to `recordCount`), in the area directory `areaDirectory`
  // (the area's file path as stored) are scanned from now on. The workers
  // read it through a handle of their own on the host of `files`, which
  // must outlive every worker. Without workers, or when the database
  // cannot be opened once more, it does nothing.
  void StartArea(HostFileSystem& files, const RecordFile& areaFile, std::string_view areaDirectory,
                 int64_t recordCount);
  // The scan is at record n, before its lookup.
  void Advance(int64_t recordNumber) { pool_.Advance(recordNumber); }
  // The area's scan is over: no record of it is started any more, and the
  // workers' handle of it is closed once no worker is in a record (at
  // once when none is). Never waits for a worker.
  void EndArea();

 private:
  WarmerHost& host_;
  const Clock& clock_;
  LookaheadPool pool_;
};

// Ends the area's lookahead on every way out of the area's scan.
class AreaLookahead {
 public:
  AreaLookahead(Lookahead& lookahead, HostFileSystem& files, const RecordFile& areaFile,
                std::string_view areaDirectory, int64_t recordCount)
      : lookahead_(lookahead) {
    lookahead_.StartArea(files, areaFile, areaDirectory, recordCount);
  }
  ~AreaLookahead() { lookahead_.EndArea(); }
  AreaLookahead(const AreaLookahead&) = delete;
  AreaLookahead& operator=(const AreaLookahead&) = delete;

 private:
  Lookahead& lookahead_;
};

}  // namespace faprobe
