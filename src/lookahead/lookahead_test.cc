#include "lookahead/lookahead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dos/host_file_system.h"
#include "host/host.h"
#include "records/record_file.h"
#include "records/records.h"
#include "support/board_builder.h"
#include "support/host_tree.h"
#include "support/manual_clock.h"

namespace faprobe {
namespace {

using test::HostTree;
using test::ManualClock;
using test::ScopedEnvironment;

// The real host calls; the stats of the files named R... are written down.
class FileStats final : public WarmerHost {
 public:
  int Stat(const std::string& path, FileStatus& status) override {
    if (const std::size_t slash = path.rfind('/');
        slash != std::string::npos && path.compare(slash + 1, 1, "R") == 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      names_.push_back(path.substr(slash + 1));
      changed_.notify_all();
    }
    return RealWarmerHost().Stat(path, status);
  }
  bool List(const std::string& path, std::vector<std::string>& names) override {
    return RealWarmerHost().List(path, names);
  }
  void Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    names_.clear();
  }
  // The names of the files stat'ed, once there are `count` of them.
  std::vector<std::string> Names(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return names_.size() >= count; });
    return names_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
};

std::string RecordName(int record) { return "R" + std::to_string(100 + record) + ".ZIP"; }

// The workers read each record ahead of the scan from the database and warm
// the file it names: records 3 to 6 first (a window of four records a
// worker) once the scan at record 2 sets the one worker to work.
TEST(LookaheadTest, TheWorkersWarmTheFilesOfTheRecordsJustAheadOfTheScan) {
  HostTree tree;
  tree.MakeDirectory("c");
  tree.MakeDirectory("c/FILES");
  std::string records;
  for (int record = 1; record <= 40; ++record) {
    records += test::FileRecordBytes(RecordName(record), record, record);
    tree.MakeFile("c/FILES/" + RecordName(record), "x");
  }
  tree.MakeFile("c/AREA.DAT", records);
  const ScopedEnvironment driveC("FAPROBE_DRIVE_C", tree.Path("c"));
  HostFileSystem files{RealHost()};
  RecordFile area;
  area.OpenForReading(files, "C:\\AREA.DAT", kFileRecordLength);
  // A worker may come back after the test: what it uses outlives it.
  static ManualClock clock;
  static FileStats host;
  host.Clear();  // of a run of the test before
  Lookahead lookahead(1, host, clock);
  {
    const AreaLookahead ahead(lookahead, files, area, " C:\\FILES ", 40);
    // Two records in a row that each kept the scan a millisecond: slow
    // storage, and the worker is set to work.
    for (int64_t record = 1; record <= 2; ++record) {
      clock.Advance(std::chrono::milliseconds(1));
      lookahead.Advance(record);
    }
    EXPECT_EQ(host.Names(4), (std::vector<std::string>{RecordName(3), RecordName(4), RecordName(5),
                                                       RecordName(6)}));
  }
}

TEST(LookaheadWorkersTest, TheNumberComesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    int workers;
  };
  const Case cases[] = {
      {std::nullopt, kDefaultLookaheadWorkers},
      {"", kDefaultLookaheadWorkers},
      {"0", 0},
      {"1", 1},
      {"64", 64},
      {"256", kMaxLookaheadWorkers},
      {"1000", kMaxLookaheadWorkers},
      {"99999999999999999999999", kMaxLookaheadWorkers},
      {"-4", kDefaultLookaheadWorkers},
      {"8 ", kDefaultLookaheadWorkers},
      {" 8", kDefaultLookaheadWorkers},
      {"eight", kDefaultLookaheadWorkers},
      {"0x10", kDefaultLookaheadWorkers},
  };
  for (const Case& c : cases) {
    const ScopedEnvironment setting("FAPROBE_LOOKAHEAD", c.value);
    EXPECT_EQ(LookaheadWorkersFromEnvironment(), c.workers) << c.value.value_or("(unset)");
  }
}

TEST(LookaheadWorkersTest, AFewOpenFilesAllowedMeansFewerWorkers) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const ScopedEnvironment setting("FAPROBE_LOOKAHEAD", std::nullopt);
  struct Case {
    rlim_t limit;
    int workers;
  };
  // 64 descriptors kept free, then two for each worker.
  const Case cases[] = {{1024, kDefaultLookaheadWorkers}, {100, 18}, {64, 0}, {20, 0}};
  for (const Case& c : cases) {
    if (c.limit > saved.rlim_max) continue;
    rlimit lower = saved;
    lower.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
    EXPECT_EQ(LookaheadWorkersFromEnvironment(), c.workers) << c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  }
}

}  // namespace
}  // namespace faprobe
