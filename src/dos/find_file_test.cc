#include "dos/find_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "dos/dos_file_time.h"
#include "dos/host_directory.h"
#include "dos/host_file_system.h"
#include "support/host_tree.h"

namespace faprobe {
namespace {

using test::HostTree;
using test::ScopedEnvironment;
using test::ScopedTimeZone;

constexpr uint16_t kMask = 0;

std::string NameOf(const FindResult& result) {
  return std::string(result.name.data(), result.name.size());
}

struct FindFileTest : ::testing::Test {
  FindFileTest()
      : driveC("FAPROBE_DRIVE_C", tree.Path("c")), driveQ("FAPROBE_DRIVE_Q", std::nullopt) {
    tree.MakeDirectory("c");
    tree.MakeDirectory("c/files");
    tree.MakeFile("c/files/readme.txt", "hello");
    tree.MakeFile("c/files/Exact.ZIP", "1");
    tree.MakeFile("c/files/exact.zip", "22");
    tree.MakeFile("c/files/.hidden", "x");
    tree.MakeDirectory("c/files/subdir");
    tree.MakeLink("c/files/good.lnk", "readme.txt");
    tree.MakeLink("c/files/broken.lnk", "nowhere.txt");
    tree.MakeFifo("c/files/pipe");
    tree.MakeFile("c/files/ro.txt", "ro");
    chmod(tree.Path("c/files/ro.txt").c_str(), 0444);
    tree.MakeFile("c/files/LongName.zip", "123456");
    tree.MakeFile("c/files/abc", "");
    tree.MakeFile("c/files/MAIN.DAT", "m");
  }

  int16_t Find(const std::string& path) { return FindFile(files, path, kMask, result); }

  HostTree tree;
  ScopedEnvironment driveC;
  ScopedEnvironment driveQ;
  HostFileSystem files{RealHost()};  // reads the drives above at its first use
  FindResult result;
};

TEST_F(FindFileTest, FindsOrdinaryFilesOnly) {
  struct Case {
    std::string path;
    int16_t code;
    const char* name;  // the 12 bytes of the name field when found
    int32_t size;
    uint8_t attribute;
  };
  const std::vector<Case> cases = {
      {std::string("C:\\FILES\\README.TXT\0", 20), 0, "README.TXT  ", 5, 0x20},
      {"c:/files/readme.txt", 0, "README.TXT  ", 5, 0x20},
      // Exact spelling first, otherwise the first in byte order of names.
      {"C:\\FILES\\exact.zip", 0, "EXACT.ZIP   ", 2, 0x20},
      {"C:\\FILES\\EXACT.ZIP", 0, "EXACT.ZIP   ", 1, 0x20},
      {"C:\\FILES\\eXaCt.ZiP", 0, "EXACT.ZIP   ", 1, 0x20},
      {"C:\\FILES\\main    .dat", 0, "MAIN.DAT    ", 1, 0x20},
      {"C:\\FILES\\ro.txt", 0, "RO.TXT      ", 2, 0x21},
      {"C:\\FILES\\GOOD.LNK", 0, "GOOD.LNK    ", 5, 0x20},
      {"C:\\FILES\\longname.zip", 0, "LONGNAME.ZIP", 6, 0x20},
      {"C:\\FILES\\ABC", 0, "ABC         ", 0, 0x20},
      // The path ends at its first NUL.
      {std::string("C:\\FILES\\abc\0def.zip\0", 21), 0, "ABC         ", 0, 0x20},
      {".\\..\\C:\\x", 3, nullptr, 0, 0},
      {"C:\\FILES\\.hidden", 2, nullptr, 0, 0},
      {"C:\\FILES\\SUBDIR", 2, nullptr, 0, 0},
      {"C:\\FILES\\broken.lnk", 2, nullptr, 0, 0},
      {"C:\\FILES\\PIPE", 2, nullptr, 0, 0},
      {"C:\\FILES\\NOFILE.ZIP", 2, nullptr, 0, 0},
      {"C:\\FILES\\A.B.C", 2, nullptr, 0, 0},
      {"C:\\FILES\\", 3, nullptr, 0, 0},
      {"C:\\NODIR\\README.TXT", 3, nullptr, 0, 0},
      {"C:\\FILES\\README.TXT\\X", 3, nullptr, 0, 0},
      {"Q:\\FILES\\README.TXT", 3, nullptr, 0, 0},
      {"C:\\F*\\README.TXT", 3, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(Find(c.path), c.code);
    if (c.name != nullptr) {
      EXPECT_EQ(NameOf(result), c.name);
      EXPECT_EQ(result.size, c.size);
      EXPECT_EQ(result.attribute, c.attribute);
    }
  }
}

TEST_F(FindFileTest, WildcardsFollowTheEightThreeRules) {
  tree.MakeDirectory("c/wild");
  for (const char* name : {"b2.zip", "a1.zip", "A0.ZIP", ".a.zip", "c.txt", "noext", "cd.txt"}) {
    tree.MakeFile(std::string("c/wild/") + name, name);
  }
  tree.MakeDirectory("c/wild/0dir.zip");  // first in byte order, but a directory
  struct Case {
    const char* pattern;
    int16_t code;
    const char* name;
  };
  const Case cases[] = {
      {"*.ZIP", 0, "A0.ZIP      "},  {"*.*", 0, "A0.ZIP      "},    {"a?.zip", 0, "A0.ZIP      "},
      {"B*.*", 0, "B2.ZIP      "},   {"c?.txt", 0, "C.TXT       "}, {"c??.t?t", 0, "C.TXT       "},
      {"?d.txt", 0, "CD.TXT      "}, {"*", 0, "NOEXT       "},      {"*.", 0, "NOEXT       "},
      {"noex?", 0, "NOEXT       "},  {"Z*.ZIP", 18, nullptr},       {"??.TXT?", 0, "C.TXT       "},
      {"c?x.txt", 18, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(Find(std::string("C:\\WILD\\") + c.pattern + '\0'), c.code);
    if (c.name != nullptr) {
      EXPECT_EQ(NameOf(result), c.name);
    }
  }
}

TEST_F(FindFileTest, ResultFollowsTheSearchBlock) {
  FindResult untouched;
  untouched.size = 1234;
  result = untouched;
  EXPECT_GT(FindFile(files, std::string_view(), kMask, result), 0);  // no search at all
  EXPECT_EQ(result.size, 1234);
  ASSERT_EQ(Find("C:\\FILES\\LONGNAME.ZIP"), 0);
  EXPECT_EQ(NameOf(result), "LONGNAME.ZIP");
  // A search that finds nothing leaves the data of the last match.
  ASSERT_EQ(Find("C:\\FILES\\NOFILE.ZIP"), 2);
  EXPECT_EQ(NameOf(result), "LONGNAME.ZIP");
  EXPECT_EQ(result.size, 6);
  ASSERT_EQ(Find("C:\\FILES\\abc"), 0);
  EXPECT_EQ(NameOf(result), "ABC         ");
}

// Below 4 GiB the size keeps all 32 bits (read as signed, 2 GiB and more
// is negative); a size the field cannot hold is all bits set.
TEST_F(FindFileTest, SizeKeepsAll32BitsOrIsAllBitsSet) {
  struct Case {
    off_t length;
    int32_t size;
  };
  const Case cases[] = {{3LL << 30, -(1 << 30)}, {(2LL << 30) - 1, 0x7fffffff},
                        {(4LL << 30) - 1, -1},   {4LL << 30, -1},
                        {(4LL << 30) + 7, -1},   {6000000000LL, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    tree.MakeFile("c/files/big.bin");
    ASSERT_EQ(truncate(tree.Path("c/files/big.bin").c_str(), c.length), 0);
    ASSERT_EQ(Find("C:\\FILES\\BIG.BIN"), 0);
    EXPECT_EQ(result.size, c.size);
  }
}

TEST(PackDosStampTest, LocalTimeHalvedSecondsAndLimits) {
  ScopedTimeZone utc("UTC");
  struct Case {
    time_t seconds;
    uint16_t time;
    uint16_t date;
  };
  const Case cases[] = {
      {1614834367, (5 << 11) | (6 << 5) | 3, (41 << 9) | (3 << 5) | 4},  // 2021-03-04 05:06:07
      {315532800, 0, 33},                                                // 1980-01-01 00:00:00
      {315532799, 0, 33},                                                // a second earlier
      {-86400, 0, 33},
      {4354819198, (23 << 11) | (59 << 5) | 29,
       (127 << 9) | (12 << 5) | 31},  // 2107-12-31 23:59:58
      {4354819200, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},  // 2108-01-01
      {253402300800, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const PackedDosStamp stamp = PackDosStamp(c.seconds);
    EXPECT_EQ(stamp.time, c.time);
    EXPECT_EQ(stamp.date, c.date);
  }
  ScopedTimeZone east("EST5");
  EXPECT_EQ(PackDosStamp(1614834367).time, (0 << 11) | (6 << 5) | 3);
}

TEST_F(FindFileTest, StampIsTheModificationTimeInLocalTime) {
  ScopedTimeZone utc("UTC");
  const timespec times[2] = {{0, UTIME_OMIT}, {1614834367, 900000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("c/files/readme.txt").c_str(), times, 0), 0);
  ASSERT_EQ(Find("C:\\FILES\\README.TXT"), 0);
  EXPECT_EQ(result.packedTime, (5 << 11) | (6 << 5) | 3);
  EXPECT_EQ(result.packedDate, (41 << 9) | (3 << 5) | 4);
}

TEST_F(FindFileTest, SeesChangesRightAfterAListing) {
  tree.MakeDirectory("c/live");
  EXPECT_EQ(Find("C:\\LIVE\\NEW.TXT"), 2);
  tree.MakeFile("c/live/new.txt", "n");
  EXPECT_EQ(Find("C:\\LIVE\\NEW.TXT"), 0);
  tree.Rename("c/live/new.txt", "c/live/Renamed.txt");
  EXPECT_EQ(Find("C:\\LIVE\\NEW.TXT"), 2);
  EXPECT_EQ(Find("C:\\LIVE\\RENAMED.TXT"), 0);
  EXPECT_EQ(Find("C:\\LIVE\\*.TXT"), 0);
  tree.Remove("c/live/Renamed.txt");
  EXPECT_EQ(Find("C:\\LIVE\\RENAMED.TXT"), 2);
  EXPECT_EQ(Find("C:\\LIVE\\*.TXT"), 18);
}

TEST_F(FindFileTest, DirectoryMatchedInAnotherCaseGivesWayToTheExactOne) {
  tree.MakeDirectory("c/area");
  tree.MakeFile("c/area/x.zip");
  EXPECT_EQ(Find("C:\\AREA\\X.ZIP"), 0);
  // A newly made directory of the exact spelling wins within a tenth of a second.
  tree.MakeDirectory("c/AREA");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(Find("C:\\AREA\\X.ZIP"), 2);
  // The exact one going away shows at once.
  ASSERT_EQ(rmdir(tree.Path("c/AREA").c_str()), 0);
  EXPECT_EQ(Find("C:\\AREA\\X.ZIP"), 0);
  tree.Rename("c/area", "c/gone");
  EXPECT_EQ(Find("C:\\AREA\\X.ZIP"), 3);
}

TEST_F(FindFileTest, ListingIsInByteOrderOfNames) {
  tree.MakeDirectory("c/order");
  const std::vector<std::string> made = {
      "abcdefgh2.txt", "abcdefgh10.txt", "abcdefgh",    "abcdefg", "abcdefgh1",
      "ABCDEFGH",      "\xe9t\xe9.txt",  "z",           "Z",       "a",
      "abcdefgi",      "abcdefgh.zip",   "abcdefgh\xe9"};
  for (const std::string& name : made) {
    tree.MakeFile("c/order/" + name);
  }
  int hostError = 0;
  const DirectoryIndex* index = files.directories.IndexOf(tree.Path("c/order"), hostError);
  ASSERT_NE(index, nullptr);
  std::vector<std::string> want = made;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(index->names, want);
}

// A listing is trusted once the directory's last change is a few seconds
// old; from then on a stat of the directory tells whether it is still good.
TEST_F(FindFileTest, SeesChangesToATrustedListing) {
  tree.MakeDirectory("c/old");
  tree.MakeFile("c/old/keep.txt");
  tree.MakeFile("c/old/gone.txt");
  int hostError = 0;
  const DirectoryIndex* index = nullptr;
  for (int wait = 0; wait < 400; ++wait) {
    index = files.directories.IndexOf(tree.Path("c/old"), hostError);
    ASSERT_NE(index, nullptr);
    if (index->trusted) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(index->trusted);
  EXPECT_EQ(Find("C:\\OLD\\KEEP.TXT"), 0);
  EXPECT_EQ(Find("C:\\OLD\\NEW.TXT"), 2);
  EXPECT_EQ(Find("C:\\OLD\\KEEP.TXT"), 0);
  tree.MakeFile("c/old/new.txt");
  tree.Remove("c/old/gone.txt");
  EXPECT_EQ(Find("C:\\OLD\\NEW.TXT"), 0);
  EXPECT_EQ(Find("C:\\OLD\\GONE.TXT"), 2);
  index = files.directories.IndexOf(tree.Path("c/old"), hostError);
  ASSERT_NE(index, nullptr);
  EXPECT_FALSE(index->trusted);
}

// An entry in another letter case is stat'ed through the descriptor of the
// directory listed; the answer is still that of the directory the path
// leads to at the time of the lookup, and of the entry as it is then.
TEST_F(FindFileTest, AnEntryInAnotherCaseIsTheOneInTheDirectoryThePathNamesNow) {
  tree.MakeDirectory("c/held");
  tree.MakeFile("c/held/Other.Zip", "1");
  int hostError = 0;
  const DirectoryIndex* index = nullptr;
  for (int wait = 0; wait < 400; ++wait) {
    index = files.directories.IndexOf(tree.Path("c/held"), hostError);
    ASSERT_NE(index, nullptr);
    if (index->trusted) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(index->trusted);
  EXPECT_TRUE(index->directory.isOpen());
  EXPECT_EQ(Find("C:\\HELD\\OTHER.ZIP"), 0);
  EXPECT_EQ(result.size, 1);
  // The entry changed in place: seen at once.
  tree.MakeFile("c/held/Other.Zip", "22");
  EXPECT_EQ(Find("C:\\HELD\\OTHER.ZIP"), 0);
  EXPECT_EQ(result.size, 2);
  // The directory replaced by another of the same name: its entry counts.
  tree.Rename("c/held", "c/away");
  tree.MakeDirectory("c/held");
  tree.MakeFile("c/held/Other.Zip", "333");
  EXPECT_EQ(Find("C:\\HELD\\OTHER.ZIP"), 0);
  EXPECT_EQ(result.size, 3);
  // The directory gone: nothing is found through what was held.
  tree.Rename("c/held", "c/gone");
  EXPECT_NE(Find("C:\\HELD\\OTHER.ZIP"), 0);
  // A directory moved back under the name is found again.
  tree.Rename("c/away", "c/held");
  EXPECT_EQ(Find("C:\\HELD\\OTHER.ZIP"), 0);
  EXPECT_EQ(result.size, 2);
}

// The files of an area share their directory text; what that text stands
// for may still change between two lookups.
TEST_F(FindFileTest, SameDirectoryTextFollowsItsDirectory) {
  EXPECT_EQ(Find("C:\\FILES\\README.TXT"), 0);
  EXPECT_EQ(Find("C:\\FILES\\A.B.C"), 2);  // the last name's rules still hold
  EXPECT_EQ(Find("C:\\FILES\\EXACT.ZIP"), 0);
  EXPECT_EQ(result.size, 1);
  {
    // Another current directory under the same relative text.
    test::ScopedWorkingDirectory inFiles(tree.Path("c/files"));
    EXPECT_EQ(Find("README.TXT"), 0);
    EXPECT_EQ(Find("FILES\\README.TXT"), 3);
  }
  {
    test::ScopedWorkingDirectory root(tree.Path("c"));
    EXPECT_EQ(Find("README.TXT"), 2);
    EXPECT_EQ(Find("FILES\\README.TXT"), 0);
  }
  {
    // The drive mapped elsewhere.
    tree.MakeDirectory("d");
    tree.MakeDirectory("d/files");
    tree.MakeFile("d/files/only_d.txt");
    // The run reads its drives once: the new mapping is seen by a fresh
    // file system, and the one in use keeps the drives it read.
    ScopedEnvironment remapped("FAPROBE_DRIVE_C", tree.Path("d"));
    HostFileSystem remappedFiles{RealHost()};
    EXPECT_EQ(FindFile(remappedFiles, "C:\\FILES\\ONLY_D.TXT", kMask, result), 0);
    EXPECT_EQ(FindFile(remappedFiles, "C:\\FILES\\README.TXT", kMask, result), 2);
    EXPECT_EQ(Find("C:\\FILES\\README.TXT"), 0);
  }
  EXPECT_EQ(Find("C:\\FILES\\README.TXT"), 0);
  // The directory renamed away and a new one made under its name.
  tree.Rename("c/files", "c/old");
  tree.MakeDirectory("c/files");
  tree.MakeFile("c/files/fresh.txt");
  EXPECT_EQ(Find("C:\\FILES\\README.TXT"), 2);
  EXPECT_EQ(Find("C:\\FILES\\FRESH.TXT"), 0);
  EXPECT_EQ(Find("C:\\OLD\\README.TXT"), 0);
}

TEST_F(FindFileTest, CurrentDirectoryOnTheHostRoot) {
  test::ScopedWorkingDirectory cwd(tree.Path("c/files"));
  // Inside drive C: the working directory is C:\FILES.
  EXPECT_EQ(Find(std::string("readme.txt\0", 11)), 0);
  EXPECT_EQ(Find("..\\FILES\\README.TXT"), 0);
  ScopedEnvironment unmapped("FAPROBE_DRIVE_C", std::nullopt);
  // On no drive: relative to the working directory, "\" is the host root.
  HostFileSystem unmappedFiles{RealHost()};
  EXPECT_EQ(FindFile(unmappedFiles, "README.TXT", kMask, result), 0);
  EXPECT_EQ(FindFile(unmappedFiles, "\\README.TXT", kMask, result), 2);
  EXPECT_EQ(FindFile(unmappedFiles, "C:\\FILES\\README.TXT", kMask, result), 3);
}

TEST_F(FindFileTest, NamesWithHighBytesAlsoMatchTheirUtf8FormOnTheHost) {
  tree.MakeFile("c/files/Caf\xC3\xA9.txt", "utf8");  // Café.txt in UTF-8
  tree.MakeFile("c/files/\x84RGER.ZIP", "cp437");    // a name kept as its DOS bytes
  tree.MakeFile("c/files/\xC3\xA4rger.zip", "utf8");
  struct Case {
    std::string path;
    int16_t code;
    int32_t size;
  };
  const std::vector<Case> cases = {
      {"C:\\FILES\\CAF\x82.TXT", 0, 4},  // é: the ASCII letters in any case
      {"C:\\FILES\\caf\x82.txt", 0, 4},
      {"C:\\FILES\\CAF\x90.TXT", 2, 0},   // É: only A to Z fold, so no match
      {"C:\\FILES\\\x84RGER.ZIP", 0, 5},  // the bytes as they stand win
      {"C:\\FILES\\\x84rger.zip", 0, 5},  // ... in another letter case too
      {"C:\\FILES\\\x94L.ZIP", 2, 0},     // ö: no entry in either form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Find(c.path), c.code);
    if (c.code == 0) {
      EXPECT_EQ(result.size, c.size);
    }
  }
}

}  // namespace
}  // namespace faprobe
