#include "lookahead/lookup_warmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos_path_resolve.h"
#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "support/host_tree.h"
#include "support/manual_clock.h"

namespace faprobe {
namespace {

using test::HostTree;
using test::ScopedEnvironment;
using test::ScopedWorkingDirectory;

// The real host calls, each one written down.
class RecordingHost final : public WarmerHost {
 public:
  int Stat(const std::string& path, FileStatus& status) override {
    Note("stat " + path);
    return RealWarmerHost().Stat(path, status);
  }
  bool List(const std::string& path, std::vector<std::string>& names) override {
    Note("list " + path);
    return RealWarmerHost().List(path, names);
  }
  std::vector<std::string> Calls() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }
  std::ptrdiff_t Count(const std::string& call) {
    const std::vector<std::string> calls = Calls();
    return std::count(calls.begin(), calls.end(), call);
  }

 private:
  void Note(std::string call) {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

struct LookupWarmerTest : ::testing::Test {
  LookupWarmerTest()
      : driveC("FAPROBE_DRIVE_C", tree.Path("c")), driveQ("FAPROBE_DRIVE_Q", std::nullopt) {
    tree.MakeDirectory("c");
    tree.MakeDirectory("c/Files");
    tree.MakeFile("c/Files/GAME.ZIP", "1");
    tree.MakeFile("c/Files/readme.txt", "2");
    tree.MakeFile("c/Files/Mixed.Doc", "3");
    tree.MakeFile("c/Files/mixed.doc", "4");
    tree.MakeFile("c/Files/Caf\xC3\xA9.zip", "6");
    tree.MakeDirectory("c/Files/Sub");
    tree.MakeFile("c/Files/Sub/deep.arj", "5");
  }

  std::string Host(const std::string& relative) const { return tree.Path("c/" + relative); }

  HostTree tree;
  ScopedEnvironment driveC;
  ScopedEnvironment driveQ;
  RecordingHost host;
  std::atomic<bool> running{false};
  HostFileSystem files{RealHost()};  // reads the drives above at its first use
};

// The file a lookup finds is the one the warmer stats last, so the lookup
// finds that stat's answer waiting. A name that is not there costs the
// lookup no call of its own once the directory is listed, so the warmer
// ends with the listing.
TEST_F(LookupWarmerTest, StatsTheEntryTheLookupFinds) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view dosPath;
    std::string_view lastCall;  // "stat " or "list " and a path below c/
    bool found;
  };
  const Case cases[] = {
      {"C:\\Files\\GAME.ZIP", "stat Files/GAME.ZIP", true},
      {"C:\\FILES\\game.zip", "stat Files/GAME.ZIP", true},  // directory and name in another case
      {"c:\\files\\README.TXT", "stat Files/readme.txt", true},
      {"C:\\Files\\MIXED.DOC", "stat Files/Mixed.Doc", true},    // the first spelling in byte order
      {"C:\\Files\\mixed.doc", "stat Files/mixed.doc", true},    // the exact spelling wins
      {"C:\\Files\\GAME    .ZIP", "stat Files/GAME.ZIP", true},  // blanks end the name part
      {"C:\\Files\\..\\Files\\.\\GAME.ZIP", "stat Files/GAME.ZIP", true},
      {"C:\\Files\\SUB\\DEEP.ARJ", "stat Files/Sub/deep.arj", true},
      {"C:/Files/Sub/deep.arj", "stat Files/Sub/deep.arj", true},
      {"C:\\Files\\GAME.ZIP\0junk"sv, "stat Files/GAME.ZIP", true},    // read up to the NUL
      {"C:\\Files\\CAF\x82.ZIP", "stat Files/Caf\xC3\xA9.zip", true},  // code page 437 as UTF-8
      {"C:\\Files\\NOPE.ZIP", "list Files", false},
      {"C:\\NODIR\\GAME.ZIP", "list ", false},
  };
  for (const Case& c : cases) {
    RecordingHost fresh;
    LookupWarmer warmer(CurrentDriveView(files.drives), fresh);
    warmer.Warm(c.dosPath, running);
    const std::vector<std::string> calls = fresh.Calls();
    const std::string_view below = c.lastCall.substr(5);
    const std::string expected = std::string(c.lastCall.substr(0, 5)) +
                                 (below.empty() ? tree.Path("c") : Host(std::string(below)));
    EXPECT_EQ(calls.empty() ? "" : calls.back(), expected) << c.dosPath;
    FindResult result;
    const uint16_t mask = 0;
    EXPECT_EQ(FindFile(files, c.dosPath, mask, result) == 0, c.found) << c.dosPath;
  }
}

TEST_F(LookupWarmerTest, MakesNoCallWhereTheLookupMakesNone) {
  const char* const paths[] = {
      "Q:\\FILES\\GAME.ZIP",      // a drive that does not exist
      "C:\\Files\\BAD+NAME.ZIP",  // a name DOS cannot hold
      "C:\\Fi|es\\GAME.ZIP",      // a directory name DOS cannot hold
      "C:\\Files\\*.ZIP",         // a wildcard: the lookup lists, nothing to warm
      "C:\\Files\\",              // a directory, not an entry
      "",
  };
  LookupWarmer warmer(CurrentDriveView(files.drives), host);
  for (const char* path : paths) {
    warmer.Warm(path, running);
    EXPECT_EQ(host.Calls(), std::vector<std::string>{}) << path;
  }
  const std::string tooLong =
      "C:\\Files\\" + std::string(60, 'A') + "\\" + std::string(60, 'B') + "\\GAME.ZIP";
  warmer.Warm(tooLong, running);
  EXPECT_EQ(host.Calls(), std::vector<std::string>{});

  std::atomic<bool> stop{true};
  warmer.Warm("C:\\Files\\GAME.ZIP", stop);
  EXPECT_EQ(host.Calls(), std::vector<std::string>{});
}

TEST_F(LookupWarmerTest, WalksListsAndStatsAsTheLookupDoes) {
  LookupWarmer warmer(CurrentDriveView(files.drives), host);
  warmer.Warm("C:\\FILES\\SUB\\DEEP.ARJ", running);
  // Each directory name: the exact spelling first, the listing of its
  // parent when that is not there, then the spelling on disk.
  const std::vector<std::string> expected = {
      "stat " + Host("FILES"),     "list " + tree.Path("c"),
      "stat " + Host("Files"),     "stat " + Host("Files/SUB"),
      "list " + Host("Files"),     "stat " + Host("Files/Sub"),
      "list " + Host("Files/Sub"), "stat " + Host("Files/Sub/deep.arj"),
  };
  EXPECT_EQ(host.Calls(), expected);
  // The directory is walked and listed once: the next file costs one stat.
  host.Clear();
  warmer.Warm("C:\\FILES\\SUB\\deep.arj", running);
  EXPECT_EQ(host.Calls(), std::vector<std::string>{"stat " + Host("Files/Sub/deep.arj")});
}

TEST_F(LookupWarmerTest, RelativePathsStartAtTheCurrentDirectory) {
  const ScopedWorkingDirectory inside(Host("Files"));
  LookupWarmer warmer(CurrentDriveView(files.drives), host);
  warmer.Warm("Sub\\DEEP.ARJ", running);
  EXPECT_EQ(host.Calls().back(), "stat " + Host("Files/Sub/deep.arj"));
  host.Clear();
  warmer.Warm("..\\Files\\game.zip", running);
  EXPECT_EQ(host.Calls().back(), "stat " + Host("Files/GAME.ZIP"));
}

TEST_F(LookupWarmerTest, ManyThreadsShareOneWalkAndOneListing) {
  for (int i = 0; i < 200; ++i) tree.MakeFile("c/Files/Sub/F" + std::to_string(i) + ".ZIP");
  LookupWarmer warmer(CurrentDriveView(files.drives), host);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&warmer, this, t] {
      for (int i = t; i < 200; i += 8) {
        warmer.Warm("C:\\files\\sub\\f" + std::to_string(i) + ".zip", running);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(host.Count("list " + Host("Files/Sub")), 1);
  EXPECT_EQ(host.Count("list " + Host("Files")), 1);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(host.Count("stat " + Host("Files/Sub/F" + std::to_string(i) + ".ZIP")), 1) << i;
  }
}

// The real host calls, each one written down, whose stats wait for the
// storage (a millisecond on the test's clock) while `slow` is set.
class CacheHost final : public WarmerHost {
 public:
  int Stat(const std::string& path, FileStatus& status) override {
    if (slow) clock.Advance(std::chrono::milliseconds(1));
    return recorded.Stat(path, status);
  }
  bool List(const std::string& path, std::vector<std::string>& names) override {
    return recorded.List(path, names);
  }
  std::atomic<bool> slow{false};
  RecordingHost recorded;
  test::ManualClock clock;
};

// A share that sends the attributes with a listing and lets them go after
// its cache time: the stats of the entries come back at once, then wait.
// The directory is listed again, once, which brings them back; a listing
// after which no stat came back at once brings none, and the directory is
// not listed again for it.
TEST_F(LookupWarmerTest, ADirectoryIsListedAgainWhenItsEntriesTurnSlow) {
  for (int i = 0; i < 40; ++i) tree.MakeFile("c/Files/Sub/F" + std::to_string(i) + ".ZIP");
  const auto warm = [this](LookupWarmer& warmer, int from, int to) {
    for (int i = from; i < to; ++i) {
      warmer.Warm("C:\\Files\\Sub\\F" + std::to_string(i) + ".ZIP", running);
    }
  };
  const std::string list = "list " + Host("Files/Sub");
  {
    CacheHost share;
    LookupWarmer warmer(CurrentDriveView(files.drives), share, share.clock);
    warm(warmer, 0, 4);  // the attributes are at hand
    EXPECT_EQ(share.recorded.Count(list), 1);
    share.clock.Advance(std::chrono::milliseconds(20));  // past the least time between
    share.slow = true;                                   // the share has let them go
    warm(warmer, 4, 11);
    EXPECT_EQ(share.recorded.Count(list), 1) << "seven slow stats may be a busy machine's";
    warm(warmer, 11, 20);
    EXPECT_EQ(share.recorded.Count(list), 2);
    // Every stat since waited: the new listing has shown nothing yet, and
    // the directory is not listed a third time on its account.
    share.clock.Advance(std::chrono::milliseconds(20));
    warm(warmer, 20, 40);
    EXPECT_EQ(share.recorded.Count(list), 2);
  }
  {
    // Slow stats after one at hand, but sooner after the listing than the
    // least time between two: not listed again until that time is past.
    CacheHost share;
    LookupWarmer warmer(CurrentDriveView(files.drives), share, share.clock);
    warm(warmer, 0, 1);
    share.slow = true;
    warm(warmer, 1, 9);  // eight slow stats, 8 ms after the listing
    EXPECT_EQ(share.recorded.Count(list), 1);
    warm(warmer, 9, 10);  // 9 ms
    EXPECT_EQ(share.recorded.Count(list), 1);
    warm(warmer, 10, 11);  // 10 ms: the least time has passed
    EXPECT_EQ(share.recorded.Count(list), 2);
  }
  {
    CacheHost share;  // listings that bring no attributes
    share.slow = true;
    LookupWarmer warmer(CurrentDriveView(files.drives), share, share.clock);
    warm(warmer, 0, 4);
    share.clock.Advance(std::chrono::milliseconds(20));
    warm(warmer, 4, 40);
    EXPECT_EQ(share.recorded.Count(list), 1);
  }
  {
    // Listings that bring no attributes, and now and then a stat at hand
    // (an entry the scan has looked up already): listed again once; the
    // stat after that waited, so never again.
    CacheHost share;
    LookupWarmer warmer(CurrentDriveView(files.drives), share, share.clock);
    warm(warmer, 0, 1);
    share.slow = true;
    share.clock.Advance(std::chrono::milliseconds(20));
    warm(warmer, 1, 9);
    EXPECT_EQ(share.recorded.Count(list), 2);
    warm(warmer, 9, 10);  // waited after the listing again
    for (const int at : {10, 20}) {
      share.slow = false;
      warm(warmer, at, at + 1);
      share.slow = true;
      share.clock.Advance(std::chrono::milliseconds(20));
      warm(warmer, at + 1, at + 10);
    }
    EXPECT_EQ(share.recorded.Count(list), 2);
  }
}

// A host whose listing fails as memory running out would make it fail.
class ThrowingHost final : public WarmerHost {
 public:
  int Stat(const std::string& path, FileStatus& status) override {
    return RealWarmerHost().Stat(path, status);
  }
  bool List(const std::string&, std::vector<std::string>&) override {
    ++lists;
    throw std::bad_alloc();
  }
  std::atomic<int> lists{0};
};

TEST_F(LookupWarmerTest, NothingItMeetsLeavesTheWarmer) {
  ThrowingHost throwing;
  LookupWarmer warmer(CurrentDriveView(files.drives), throwing);
  // Warm is noexcept: a throw that got out would end the test program.
  warmer.Warm("C:\\FILES\\GAME.ZIP", running);
  EXPECT_EQ(throwing.lists, 1);
  // The walk that failed was not kept: the next path tries it again.
  warmer.Warm("C:\\FILES\\GAME.ZIP", running);
  EXPECT_EQ(throwing.lists, 2);
}

TEST_F(LookupWarmerTest, TheDriveViewIsACopyOfTheDrivesNow) {
  const ScopedWorkingDirectory inside(Host("Files/Sub"));
  const DriveView view = CurrentDriveView(files.drives);
  EXPECT_EQ(view.roots['C' - 'A'], tree.Path("c"));
  EXPECT_EQ(view.roots['Q' - 'A'], "");
  EXPECT_TRUE(view.haveCurrent);
  EXPECT_EQ(view.currentDrive, 'C');
  EXPECT_EQ(view.currentNames, "Files/Sub");
}

}  // namespace
}  // namespace faprobe
