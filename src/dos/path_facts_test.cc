/*
 * Checks how DOS paths are resolved against a small host tree built afresh for each test: why a
 * lookup missed, what it found, and where a path leads even when nothing is there. FindFile leaves
 * its outcome in files.lookup, and LastMiss speaks of the latest lookup, so it is read right after
 * the call it belongs to. DescribeDosPath and ReasonForNotDosName are given the path itself and
 * need no FindFile before them.
 */
#include "dos/path_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "support/host_tree.h"

namespace faprobe {
namespace {

using test::HostTree;
using test::ScopedEnvironment;
using test::ScopedWorkingDirectory;

struct PathFactsTest : ::testing::Test {
  PathFactsTest()
      : driveC("FAPROBE_DRIVE_C", tree.Path("c")),
        driveD("FAPROBE_DRIVE_D", tree.Path("gone")),
        driveQ("FAPROBE_DRIVE_Q", std::nullopt) {
    // Parents come before their children. The directory "gone", where drive D points, is not made,
    // so D is mapped but leads nowhere.
    for (const char* dir : {"c", "c/files", "c/files/subdir", "c/bbs", "c/dots"}) {
      tree.MakeDirectory(dir);
    }
    // The only entry of c/dots is a dot name, so *.* there has nothing else to match and gives
    // kHidden.
    tree.MakeFile("c/dots/.profile", "x");
    tree.MakeFile("c/files/Readme.Txt", "hello");
    tree.MakeFile("c/files/.hidden", "x");
    // The link's target does not exist, so a lookup answers kNoSuchFile although the directory
    // lists the name.
    tree.MakeLink("c/files/broken.lnk", "nowhere.txt");
    tree.MakeFifo("c/files/pipe");
  }

  // The order of these members matters: the drive variables take their values from tree.Path, so
  // the tree is built before them, and files is destroyed first, while the variables and the tree
  // still stand.
  HostTree tree;
  ScopedEnvironment driveC;
  ScopedEnvironment driveD;
  ScopedEnvironment driveQ;
  HostFileSystem files{RealHost()};  // reads the drives above at its first use
};

// The reason comes from the lookup that gives the answer, so it agrees
// with it: found exactly when the reason is kNone.
TEST_F(PathFactsTest, TheLookupsFactsGiveItsReason) {
  struct Case {
    std::string path;
    MissReason reason;
  };
  // The first path is 19 characters and a NUL: the length 20 keeps the NUL, which a plain literal
  // would drop, and the file must still be found. SUB* matches only a directory and gives
  // kNotRegularFile, while Z* matches nothing and gives kNoSuchFile. A file used as a directory
  // (README.TXT\X) counts as a missing directory.
  const std::vector<Case> cases = {
      {std::string("C:\\FILES\\README.TXT\0", 20), MissReason::kNone},
      {"c:/files/readme.txt", MissReason::kNone},
      {"C:\\FILES\\R*.T?T", MissReason::kNone},
      {"C:\\FILES\\GONE.ZIP", MissReason::kNoSuchFile},
      {"C:\\FILES\\BROKEN.LNK", MissReason::kNoSuchFile},
      {"C:\\FILES\\SUBDIR", MissReason::kNotRegularFile},
      {"C:\\FILES\\PIPE", MissReason::kNotRegularFile},
      {"C:\\FILES\\.HIDDEN", MissReason::kNotDosName},
      {"C:\\FILES\\.OTHER", MissReason::kNotDosName},
      {"C:\\FILES\\A+B.TXT", MissReason::kNotDosName},
      {"C:\\FILES\\A,B.ZIP", MissReason::kNotDosName},
      {"C:\\DOTS\\*.*", MissReason::kHidden},
      {"C:\\FILES\\SUB*", MissReason::kNotRegularFile},
      {"C:\\FILES\\Z*", MissReason::kNoSuchFile},
      {"C:\\FILES\\", MissReason::kNotRegularFile},
      {"C:\\NOWHERE\\README.TXT", MissReason::kNoSuchDirectory},
      {"C:\\FILES\\README.TXT\\X", MissReason::kNoSuchDirectory},
      {"D:\\FILES\\README.TXT", MissReason::kNoSuchDirectory},
      {"Q:\\FILES\\README.TXT", MissReason::kNoSuchDrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FindResult result;
    const uint16_t mask = 0;
    const int16_t code = FindFile(files, c.path, mask, result);
    EXPECT_EQ(files.lookup.LastMiss(), c.reason);
    EXPECT_EQ(code == 0, c.reason == MissReason::kNone);
  }
}

TEST_F(PathFactsTest, ANameDosCannotHoldIsHiddenOnlyWhenTheDirectoryHoldsThatDotName) {
  // FindFile answers kNotDosName for .HIDDEN and .OTHER alike; this call tells them apart, since
  // c/files holds .hidden in another letter case. Under NOWHERE there is no directory to hold the
  // name, so the reason stays kNotDosName.
  EXPECT_EQ(ReasonForNotDosName(files, "C:\\FILES\\.HIDDEN"), MissReason::kHidden);
  EXPECT_EQ(ReasonForNotDosName(files, "c:/files/.hidden"), MissReason::kHidden);
  EXPECT_EQ(ReasonForNotDosName(files, "C:\\FILES\\.OTHER"), MissReason::kNotDosName);
  EXPECT_EQ(ReasonForNotDosName(files, "C:\\FILES\\A,B.ZIP"), MissReason::kNotDosName);
  EXPECT_EQ(ReasonForNotDosName(files, "C:\\NOWHERE\\.HIDDEN"), MissReason::kNotDosName);
  EXPECT_EQ(MissReasonText(MissReason::kNotDosName), "not a name DOS can hold");
}

TEST_F(PathFactsTest, AFoundFileHasItsHostPathSizeAndTime) {
  struct stat status {};
  // The file is made as the test runs, so its expected time can only come from the host.
  ASSERT_EQ(stat(tree.Path("c/files/Readme.Txt").c_str(), &status), 0);
  const uint16_t mask = 0;
  FindResult result;
  // Found through the directory's index (another letter case), by the
  // exact stat, and through a wildcard.
  for (const char* path : {"C:\\files\\README.TXT", "C:\\files\\Readme.Txt", "C:\\FILES\\R*.*"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(FindFile(files, path, mask, result), 0);
    EXPECT_EQ(files.lookup.LastMiss(), MissReason::kNone);
    const FoundHostFile& found = files.lookup.LastFound();
    EXPECT_EQ(found.directory, tree.Path("c/files"));
    EXPECT_EQ(found.name, "Readme.Txt");
    EXPECT_EQ(found.size, 5);
    EXPECT_EQ(found.modified, status.st_mtim.tv_sec);
    // A miss after it says so.
    ASSERT_NE(FindFile(files, "C:\\FILES\\GONE.ZIP", mask, result), 0);
    EXPECT_EQ(files.lookup.LastMiss(), MissReason::kNoSuchFile);
  }
  EXPECT_EQ(MissReasonText(MissReason::kNone), "");
  EXPECT_EQ(MissReasonText(MissReason::kNoSuchDirectory), "no such directory");
}

TEST_F(PathFactsTest, DrivesTheirVariablesAndWhereAPathLeads) {
  const DosPathFacts found = DescribeDosPath(files, "C:\\Files\\readme.txt");
  EXPECT_EQ(found.drive, 'C');
  EXPECT_TRUE(found.driveMapped);
  EXPECT_TRUE(found.driveDirectoryExists);
  EXPECT_EQ(found.driveDirectory, tree.Path("c"));
  EXPECT_TRUE(found.directoryExists);
  // Files and readme.txt come back in the host's spelling, because both exist there.
  EXPECT_EQ(found.hostPath, tree.Path("c/files/Readme.Txt"));

  // A directory that is not there: the names as written.
  const DosPathFacts missing = DescribeDosPath(files, "C:\\BBS\\DATA\\MAIN    .dat");
  EXPECT_FALSE(missing.directoryExists);
  // Even BBS stays as written, though the host has c/bbs, and the blanks before the dot are kept.
  EXPECT_EQ(missing.hostPath, tree.Path("c/BBS/DATA/MAIN    .dat"));

  const DosPathFacts gone = DescribeDosPath(files, "d:\\x.dat");
  EXPECT_EQ(gone.drive, 'D');
  // Mapped means only that the variable is set; whether its directory exists is told apart from
  // that.
  EXPECT_TRUE(gone.driveMapped);
  EXPECT_FALSE(gone.driveDirectoryExists);
  EXPECT_EQ(gone.hostPath, tree.Path("gone/x.dat"));

  const DosPathFacts unmapped = DescribeDosPath(files, "Q:\\X.DAT");
  EXPECT_EQ(unmapped.drive, 'Q');
  EXPECT_FALSE(unmapped.driveMapped);
  EXPECT_EQ(unmapped.hostPath, "");
  EXPECT_EQ(DriveVariable('Q'), "FAPROBE_DRIVE_Q");

  // A relative path starts in the working directory, on the current drive.
  ScopedWorkingDirectory cwd(tree.Path("c/bbs"));
  // The working directory lies under drive C's directory, which makes C the current drive.
  const DosPathFacts relative = DescribeDosPath(files, "DATA\\MAIN.DAT");
  EXPECT_EQ(relative.drive, 'C');
  EXPECT_FALSE(relative.directoryExists);
  EXPECT_EQ(relative.hostPath, tree.Path("c/bbs/DATA/MAIN.DAT"));
  const DosPathFacts config = DescribeDosPath(files, "DBGROUP.CFG");
  // DBGROUP.CFG does not exist: directoryExists speaks of the directory that would hold the file.
  EXPECT_TRUE(config.directoryExists);
  EXPECT_EQ(config.hostPath, tree.Path("c/bbs/DBGROUP.CFG"));
}

}  // namespace
}  // namespace faprobe
