// LookupWarmer: makes, ahead of time and from other threads, the host calls
// that a lookup of a DOS path will make (the stats of the same host paths,
// the listing of a directory whose names the letter case needs), so that
// the system has their answers at hand when the lookup itself asks. On
// slow storage (a network share, a disk just started) that turns a wait per
// file into waits that overlap.
//
// The warmer only warms the system's caches. It shares no state with the
// lookups of find_file.h: it takes its own copy of the drives, keeps its own
// listings, answers nothing and writes nothing, and a failing host call just
// ends its work on that path. It never raises an error. One warmer may be
// used by several threads at once.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/clock.h"
#include "host/file_status.h"

namespace faprobe {

// The drives as a lookup sees them at one moment, copied so that other
// threads never read the drive table.
struct DriveView {
  std::array<std::string, 26> roots;  // host directory of A: to Z:, empty when not mapped
  bool haveCurrent = false;           // the working directory could be had
  char currentDrive = '\0';           // A to Z, or the host root
  std::string currentNames;           // host names below the drive's directory
};

class DriveTable;
struct DirectoryIndex;

// The drives of `drives` now. Reads the drive table: for the scan's own
// thread only.
DriveView CurrentDriveView(DriveTable& drives);

// The host calls the warmer makes: the real ones, or in a test ones that
// are recorded. Must be safe to call from several threads at once.
class WarmerHost {
 public:
  virtual ~WarmerHost() = default;
  // The status of `path` (following links); 0, or the host's error.
  virtual int Stat(const std::string& path, FileStatus& status) = 0;
  // The entries of directory `path` without "." and ".."; false when it
  // cannot be listed.
  virtual bool List(const std::string& path, std::vector<std::string>& names) = 0;
};

// The host's own calls.
WarmerHost& RealWarmerHost();

class LookupWarmer {
 public:
  // The times that tell a slow stat from one at hand are read from `clock`.
  explicit LookupWarmer(DriveView drives, WarmerHost& host = RealWarmerHost(),
                        const Clock& clock = HostClock());

  // The host calls that a lookup of `dosPath` (read up to its first NUL)
  // with the attribute mask 0 will make. Gives up at the first host call
  // that fails, and between calls when `stop` is true.
  void Warm(std::string_view dosPath, const std::atomic<bool>& stop) noexcept;

 private:
  void WarmPath(std::string_view dosPath, const std::atomic<bool>& stop);
  // The host directory of the names, walked as a lookup walks them; empty
  // when there is none. Kept by the names' key.
  std::string HostDirectory(char drive, const std::vector<std::string>& names,
                            const std::atomic<bool>& stop);
  // A directory's entries, indexed as the lookup matches names against
  // them; the warmer's own, shared with no lookup.
  std::shared_ptr<const DirectoryIndex> ListingOf(const std::string& hostDirectory);
  std::shared_ptr<const DirectoryIndex> ListLocked(
      const std::string& hostDirectory);  // mutex_ held
  // After a stat of an entry of the listing of `hostDirectory`, slow or
  // not, begun at `started` (Clock::Monotonic): see lookup_warmer.cc.
  void NoteEntryStat(const std::string& hostDirectory, bool slow, int64_t started);

  // What the stats after a directory's listing have shown of it.
  struct ListingState {
    bool fastSeen = false;    // a stat since the listing came back at once
    bool relisting = false;   // a worker is listing it again
    int slowInARow = 0;       // slow stats since the last that came back at once
    bool judging = false;     // listed again: the next stat tells what that brought
    bool bringsNone = false;  // a listing again brought no attributes
    int64_t listedAt = 0;     // Clock::Monotonic
  };

  const DriveView drives_;
  WarmerHost& host_;
  const Clock& clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> directories_;  // key -> host directory or ""
  std::unordered_map<std::string, std::shared_ptr<const DirectoryIndex>> listings_;
  std::unordered_map<std::string, ListingState> listingStates_;
};

}  // namespace faprobe
