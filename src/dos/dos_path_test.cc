#include "dos/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "dos/host_file_system.h"
#include "support/host_tree.h"

namespace faprobe {
namespace {

using test::HostTree;
using test::RaisedError;
using test::ScopedEnvironment;
using test::ScopedWorkingDirectory;

// Drive C: is tree/c; drive E: is the symbolic link tree/elink, which points
// at tree/c/data; drive Q: is not mapped. tree/outside lies on no drive.
struct DosPathTest : ::testing::Test {
  DosPathTest()
      : driveC("FAPROBE_DRIVE_C", tree.Path("c")),
        driveE("FAPROBE_DRIVE_E", tree.Path("elink") + "/"),
        driveQ("FAPROBE_DRIVE_Q", std::nullopt),
        driveR("FAPROBE_DRIVE_R", "") {
    tree.MakeDirectory("c");
    tree.MakeDirectory("c/data");
    tree.MakeFile("c/data/main.dat");
    tree.MakeFile("c/data/Main.Dat");
    tree.MakeDirectory("c/data/sub");
    tree.MakeDirectory("c/work");
    tree.MakeDirectory("c/work/sub");
    tree.MakeLink("c/linkdir", "data");
    tree.MakeDirectory("outside");
    tree.MakeDirectory("outside/inner");
    tree.MakeFile("outside/x.cfg");
    tree.MakeFile("outside/MAIN.DAT");
    tree.MakeLink("c/hop", tree.Path("outside/inner"));
    tree.MakeLink("elink", tree.Path("c/data"));
  }

  HostTree tree;
  ScopedEnvironment driveC;
  ScopedEnvironment driveE;
  ScopedEnvironment driveQ;
  ScopedEnvironment driveR;          // set, but to nothing: not mapped either
  HostFileSystem files{RealHost()};  // reads the drives above at its first use
};

struct PathCase {
  const char* workingDirectory;  // inside the tree; nullptr leaves it alone
  std::string dosPath;
  const char* hostPath;  // inside the tree
  bool exists;
};

TEST_F(DosPathTest, ResolvesDrivesNamesAndDirectories) {
  const std::vector<PathCase> cases = {
      // No exact spelling: the first entry in byte order that equals it in any case.
      {nullptr, "C:\\DATA\\MAIN.DAT", "c/data/Main.Dat", true},
      // Exact spelling first; either case of drive letter, either separator.
      {nullptr, "c:/data/main.dat", "c/data/main.dat", true},
      {nullptr, "C:\\DATA\\MAIN    .dat", "c/data/Main.Dat", true},
      {nullptr, "C:\\data\\main    .dat  ", "c/data/main.dat", true},
      // Created under its DOS name.
      {nullptr, "C:\\DATA\\new     .dat", "c/data/NEW.DAT", false},
      {nullptr, "C:\\DATA\\Sub\\noext.", "c/data/sub/NOEXT", false},
      // ".." at the root stays there; "." stays put.
      {nullptr, "C:\\..\\..\\DATA\\main.dat", "c/data/main.dat", true},
      {nullptr, "C:\\DATA\\SUB\\..\\.\\main.dat", "c/data/main.dat", true},
      // ".." is taken on the DOS path, not on the host's link target.
      {nullptr, "C:\\HOP\\..\\MAIN.DAT", "c/MAIN.DAT", false},
      {nullptr, "C:\\LINKDIR\\main.dat", "c/linkdir/main.dat", true},
      // A drive whose directory is a symbolic link.
      {nullptr, "E:\\MAIN.DAT", "elink/Main.Dat", true},
      // The directory itself; opening it is refused by the open.
      {nullptr, "C:\\DATA\\", "c/data", true},
      // Working directory inside drive C: relative paths, "\" and the drive's own letter.
      {"c/work/sub", "MAIN.DAT", "c/work/sub/MAIN.DAT", false},
      {"c/work/sub", "..\\main.dat", "c/work/MAIN.DAT", false},
      {"c/work/sub", "..\\..\\..\\..\\data\\main.dat", "c/data/main.dat", true},
      {"c/work/sub", "\\DATA\\main.dat", "c/data/main.dat", true},
      {"c/work/sub", "C:..\\..\\data\\main.dat", "c/data/main.dat", true},
      // Another drive's current directory is its root.
      {"c/work/sub", "E:main.dat", "elink/main.dat", true},
      // Inside both C (tree/c) and E (tree/c/data): the deeper mapping wins.
      {"c/data", "main.dat", "elink/main.dat", true},
      {"c/data/sub", "..\\main.dat", "elink/main.dat", true},
      {"c/data/sub", "..\\..\\main.dat", "elink/main.dat", true},
      {"c/data", "\\main.dat", "elink/main.dat", true},
      {"c/data", "C:main.dat", "c/MAIN.DAT", false},
      // On no drive: the host root is the current drive.
      {"outside", "x.cfg", "outside/x.cfg", true},
      {"outside", "INNER\\..\\X.CFG", "outside/x.cfg", true},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dosPath);
    std::optional<ScopedWorkingDirectory> cwd;
    if (c.workingDirectory != nullptr) {
      cwd.emplace(tree.Path(c.workingDirectory));
    }
    const HostFilePath got = ResolveRecordFilePath(files, c.dosPath);
    EXPECT_EQ(got.path, tree.Path(c.hostPath));
    EXPECT_EQ(got.exists, c.exists);
  }
}

TEST_F(DosPathTest, HostRootStartsAtSlash) {
  ScopedWorkingDirectory cwd(tree.Path("outside"));
  // The tree's own path, in upper case and with "\": found in any letter case.
  std::string dosPath;
  for (const char ch : tree.Path("outside/x.cfg")) {
    dosPath.push_back(ch == '/' ? '\\'
                                : static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  }
  const HostFilePath got = ResolveRecordFilePath(files, dosPath);
  EXPECT_EQ(got.path, tree.Path("outside/x.cfg"));
  EXPECT_TRUE(got.exists);
}

TEST_F(DosPathTest, RaisesForBadNamesAndMissingPlaces) {
  struct ErrorCase {
    std::string dosPath;
    int error;
  };
  std::vector<ErrorCase> cases = {
      {"C:\\NOPE\\X.DAT", kPathNotFound},
      {"C:\\DATA\\main.dat\\X.DAT", kPathNotFound},  // a file is no directory
      {"Q:\\X.DAT", kDeviceUnavailable},
      {"q:X.DAT", kDeviceUnavailable},
      {"R:\\X.DAT", kDeviceUnavailable},
      {std::string("C:\\DATA\\MA\0N.DAT", 16), kBadFileName},
      {std::string("C:\\DATA\0\\MAIN.DAT", 17), kBadFileName},
      {std::string(40, '\0') + "\\", kBadFileName},  // a NUL-filled data path
      {"C:\\DATA\\TAB\t.DAT", kBadFileName},
      {"C:\\DATA\\A.B.C", kBadFileName},
      {"C:\\DATA\\...", kBadFileName},
      {"C:\\DATA\\        .dat", kBadFileName},  // no name in front of the dot
      {"C:\\DATA\\*.DAT", kBadFileName},
      {"C:\\DATA\\MAI?.DAT", kBadFileName},
      {"C:\\D?TA\\MAIN.DAT", kBadFileName},
      {"C:\\DATA\\\\MAIN.DAT", kBadFileName},
      {"1:\\MAIN.DAT", kBadFileName},
      {"C:\\DATA:\\MAIN.DAT", kBadFileName},
  };
  for (const char ch : std::string_view("\"+,:;<=>[]|")) {
    cases.push_back({std::string("C:\\DATA\\A") + ch + "B.DAT", kBadFileName});
  }
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.dosPath);
    EXPECT_EQ(RaisedError([&] { ResolveRecordFilePath(files, c.dosPath); }), c.error);
  }
}

TEST_F(DosPathTest, DosFormIsAtMost129Characters) {
  // "C:\DATA\" and "C:\WORK\" are 8 characters; the name brings it to 129 or 130.
  const std::string fits(121, 'F');
  const std::string over(122, 'F');
  EXPECT_FALSE(ResolveRecordFilePath(files, "C:\\DATA\\" + fits).exists);
  EXPECT_EQ(RaisedError([&] { ResolveRecordFilePath(files, "C:\\DATA\\" + over); }), kBadFileName);
  // Counted once ".." is resolved.
  EXPECT_FALSE(ResolveRecordFilePath(files, "C:\\DATA\\SUB\\..\\" + fits).exists);
  // A relative path counts its own names only, not the current directory
  // it starts from: "C:\" and 126 characters fit, 127 do not, here in
  // C:\WORK as at any depth.
  ScopedWorkingDirectory cwd(tree.Path("c/work"));
  const std::string fitsHere(126, 'F');
  const std::string overHere(127, 'F');
  EXPECT_EQ(ResolveRecordFilePath(files, "C:" + fitsHere).path, tree.Path("c/work/" + fitsHere));
  EXPECT_EQ(ResolveRecordFilePath(files, fitsHere).path, tree.Path("c/work/" + fitsHere));
  EXPECT_EQ(RaisedError([&] { ResolveRecordFilePath(files, "C:" + overHere); }), kBadFileName);
  // ".." that leaves the relative path's own names takes nothing from the count.
  EXPECT_EQ(ResolveRecordFilePath(files, "..\\WORK\\" + std::string(120, 'F')).path,
            tree.Path("c/work/" + std::string(120, 'F')));
}

TEST_F(DosPathTest, SeesEntriesMadeAndRemovedBetweenCalls) {
  EXPECT_FALSE(ResolveRecordFilePath(files, "C:\\DATA\\NEW.DAT").exists);
  // Right after the listing, within the same timestamp tick.
  tree.MakeFile("c/data/new.dat");
  EXPECT_EQ(ResolveRecordFilePath(files, "C:\\DATA\\NEW.DAT").path, tree.Path("c/data/new.dat"));
  tree.Remove("c/data/new.dat");
  EXPECT_FALSE(ResolveRecordFilePath(files, "C:\\DATA\\NEW.DAT").exists);
  // A directory renamed away from under a resolved path.
  EXPECT_TRUE(ResolveRecordFilePath(files, "C:\\DATA\\SUB\\..\\MAIN.DAT").exists);
  tree.Rename("c/data", "c/other");
  EXPECT_EQ(RaisedError([&] { ResolveRecordFilePath(files, "C:\\DATA\\MAIN.DAT"); }),
            kPathNotFound);
  EXPECT_EQ(ResolveRecordFilePath(files, "C:\\OTHER\\MAIN.DAT").path,
            tree.Path("c/other/Main.Dat"));
}

TEST_F(DosPathTest, DirectoryThatMayNotBeListed) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not hold for root";
  }
  tree.MakeDirectory("c/locked");
  tree.MakeFile("c/locked/exact.dat");
  ASSERT_EQ(chmod(tree.Path("c/locked").c_str(), 0311), 0);
  // Only the exact spelling can be had; anything else is refused.
  EXPECT_EQ(ResolveRecordFilePath(files, "C:\\LOCKED\\exact.dat").path,
            tree.Path("c/locked/exact.dat"));
  EXPECT_EQ(RaisedError([&] { ResolveRecordFilePath(files, "C:\\LOCKED\\EXACT.DAT"); }),
            kPathFileAccessError);
  chmod(tree.Path("c/locked").c_str(), 0755);
}

}  // namespace
}  // namespace faprobe
