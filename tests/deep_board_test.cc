// A board runs the same wherever it sits on the host: 200 characters below
// the root of its drive, or 200 characters deep outside every mapped
// drive. The 129-character DOS limit is about the paths that the board's
// files hold, counted from the drive's root; a relative path counts its
// own names, not the current directory it starts from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"

namespace faprobe::test {
namespace {

// Twenty directories of nine characters, each with its separator: 200
// characters from `base` to the board's directory.
fs::path Deep(const fs::path& base) {
  fs::path deep = base;
  for (int i = 0; i < 20; ++i) deep /= "LEVEL" + std::to_string(1000 + i);
  return deep;
}

struct DeepCase {
  const char* name;
  bool insideDrive;      // the board lies below drive C:'s directory, else outside every drive
  const char* dataPath;  // SYSPATHS.CFG's dataPath
};

TEST(DeepBoardTest, BoardTwoHundredCharactersDeepRunsAsAnyOther) {
  const std::vector<DeepCase> cases = {
      {"inside drive C:, relative data path", true, "DATA"},
      {"inside drive C:, data path from the drive's root", true, "C:\\AREADATA"},
      {"outside every drive, relative data path", false, "DATA"},
      {"outside every drive, data path on drive C:", false, "C:\\AREADATA"},
  };
  for (const DeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    MakeBoard(board);
    const fs::path base = c.insideDrive ? board.driveC : board.root.path / "elsewhere";
    const fs::path bbs = Deep(base) / "BBS";
    ASSERT_EQ(bbs.string().size() - base.string().size(), 204u);  // "/LEVEL1000" x 20 and "/BBS"
    WriteFile(bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
    WriteFile(bbs / "SYSPATHS.CFG", SysPathsRecordBytes(c.dataPath));
    WriteFile(bbs / "DATABASE.CFG",
              Joined({DatabaseRecordBytes("MAIN", "C:\\FILES", "Main area", 'A'),
                      DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A')}));
    PutFile(board.driveC / "FILES" / "A.TXT", "present", 0);
    const std::string records =
        Joined({FileRecordBytes("A.TXT", 0, 1), FileRecordBytes("B.TXT", 0, 2)});
    const fs::path database = std::string(c.dataPath) == "DATA"
                                  ? bbs / "DATA" / "MAIN.DAT"
                                  : board.driveC / "AREADATA" / "MAIN.DAT";
    WriteFile(database, records);
    WriteFile(board.root.path / "keys", std::string(64, 'x'));

    const ProgramRun run = RunFaprobe(bbs, {}, board.root.path / "keys", BoardEnvironment(board));
    EXPECT_EQ(run.exitCode, 0);
    const std::string expected = RunStart("A") + WorkingLine("Main area") +
                                 FoundLine("C:\\FILES\\A.TXT", std::nullopt, "") +
                                 MissingLine("C:\\FILES\\B.TXT") + Summary(1, 2, 1, 1);
    EXPECT_EQ(WithElapsedMasked(run.output), expected);
    EXPECT_TRUE(ReadFile(database) ==
                AfterFound(records.substr(0, 582), std::nullopt, std::nullopt) +
                    AfterMissing(records.substr(582)));
  }
}

// A chain of directories deeper than the host's limit for a path, made and
// removed a name at a time (no path from the root reaches its end), with
// the test's working directory given back on every way out.
class TooDeepDirectory {
 public:
  static constexpr int kLevels = 45;  // 45 names of 99 characters: 4,500 bytes and more

  explicit TooDeepDirectory(const fs::path& base) : base_(base) {
    start_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    made_ = start_ >= 0 && chdir(base.c_str()) == 0;
    for (int i = 0; made_ && i < kLevels; ++i) {
      made_ = mkdir(kName.c_str(), 0755) == 0 && chdir(kName.c_str()) == 0;
    }
  }
  ~TooDeepDirectory() {
    // From the deepest directory up: its files, then each directory.
    if (start_ >= 0 && chdir(base_.c_str()) == 0) {
      int depth = 0;
      while (depth < kLevels && chdir(kName.c_str()) == 0) ++depth;
      for (const char* file : {"DBGROUP.CFG", "SYSPATHS.CFG", "DATABASE.CFG"}) unlink(file);
      for (; depth > 0; --depth) {
        if (chdir("..") != 0) break;
        rmdir(kName.c_str());
      }
    }
    if (start_ >= 0) {
      (void)fchdir(start_);
      ::close(start_);
    }
  }
  TooDeepDirectory(const TooDeepDirectory&) = delete;
  TooDeepDirectory& operator=(const TooDeepDirectory&) = delete;

  // Whether the chain was made; the working directory is then its end.
  bool Made() const { return made_; }
  // Gives the test its working directory back.
  void Leave() const { (void)fchdir(start_); }

 private:
  inline static const std::string kName = std::string(99, 'D');
  fs::path base_;
  int start_ = -1;
  bool made_ = false;
};

void PutHere(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

// Deeper than the host can name a file from the root, the board's files
// cannot be reached however present they are: the run says that the
// current directory cannot be named, never that DBGROUP.CFG is missing.
TEST(DeepBoardTest, ABoardDeeperThanTheHostsPathLimitSaysItsDirectoryCannotBeNamed) {
  Board board;
  MakeBoard(board);
  WriteFile(board.root.path / "keys", std::string(64, 'x'));
  const TooDeepDirectory deep(board.root.path);
  ASSERT_TRUE(deep.Made());
  PutHere("DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  PutHere("SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  PutHere("DATABASE.CFG", Joined({DatabaseRecordBytes("MAIN", "C:\\FILES", "Main area", 'A'),
                                  DatabaseRecordBytes("LAST", "C:\\FILES", "Never", 'A')}));
  const ProgramRun run = RunFaprobe(".", {}, board.root.path / "keys", BoardEnvironment(board));
  deep.Leave();

  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.output.find(Banner() + "\r\nBad file name in module FAPR610B at address "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("not found"), std::string::npos);
  EXPECT_TRUE(run.errors.starts_with(
      "faprobe: Bad file name: the current directory cannot be named: its path is "))
      << run.errors;
  EXPECT_EQ(run.errors.find("not found"), std::string::npos);
}

}  // namespace
}  // namespace faprobe::test
