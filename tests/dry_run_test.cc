// Whole runs with --dry-run: the same screen and standard output as the
// run without it, byte for byte, but no file written or created.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"

namespace faprobe::test {
namespace {

// Area A with a found and a missing file; area B whose database does not
// exist yet (a run creates it).
void MakeBoardWithNewArea(AreaBoard& board) {
  board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP", "GONE.ZIP"}},
               {'B', "NEW", "C:\\FILES\\NEW", "New uploads", {}}});
  fs::remove(board.bbs / "DATA" / "NEW.DAT");
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  fs::create_directories(board.driveC / "FILES" / "NEW");
}

// The warnings of both runs: the same, but for what the dry run says of
// the database it does not create.
std::string NewAreaWarnings(const AreaBoard& board, bool dryRun) {
  return "faprobe: warning: area B (New uploads): its database C:\\BBS\\DATA\\NEW     .dat "
         "(host path " +
         (board.bbs / "DATA/NEW.DAT").string() +
         (dryRun ? ") does not exist, so a real run creates it empty"
                 : ") did not exist and was created empty") +
         "; check the data path in SYSPATHS.CFG, C:\\BBS\\DATA\n"
         "faprobe: warning: 1 of 2 files was missing, in 1 area; --report=FILE lists it\n";
}

std::string NoAreaWarnings(const AreaBoard&, bool) {
  return "faprobe: warning: no area of DATABASE.CFG has the identifier 'A', chosen by the "
         "file-area groups of DBGROUP.CFG\n"
         "faprobe: warning: no area of DATABASE.CFG has the identifier 'B', chosen by the "
         "file-area groups of DBGROUP.CFG\n"
         "faprobe: warning: no file was checked: no area of DATABASE.CFG has one of the chosen "
         "identifiers 'AB'\n";
}

TEST(DryRunTest, SameOutputAsTheRealRunAndNoFileWrittenOrCreated) {
  struct Case {
    const char* name;
    void (*make)(AreaBoard&);
    std::vector<std::string> arguments;
    std::string (*warnings)(const AreaBoard&, bool dryRun);
  };
  const Case cases[] = {
      {"a database to update and one to create",
       MakeBoardWithNewArea,
       {"/S", "/D", ""},
       NewAreaWarnings},
      {"DATABASE.CFG missing",
       [](AreaBoard& board) {
         MakeBoardWithNewArea(board);
         fs::remove(board.bbs / "DATABASE.CFG");
       },
       {},
       NoAreaWarnings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard dry;
    AreaBoard real;
    c.make(dry);
    c.make(real);
    const auto before = dry.Files();

    std::vector<std::string> dryArguments{"--dry-run"};
    dryArguments.insert(dryArguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun dryRun = dry.Run(dryArguments, NoEscapeKeys());
    const ProgramRun realRun = real.Run(c.arguments, NoEscapeKeys());

    EXPECT_EQ(dryRun.exitCode, 0);
    EXPECT_EQ(realRun.exitCode, 0);
    EXPECT_EQ(WithElapsedMasked(dryRun.output), WithElapsedMasked(realRun.output));
    EXPECT_EQ(dryRun.errors,
              c.warnings(dry, true) + "faprobe: dry run: no file was written or created\n");
    EXPECT_EQ(realRun.errors, c.warnings(real, false));
    EXPECT_EQ(dry.Files(), before);
    EXPECT_NE(real.Files(), before)
        << "the real run changes the board, so the test shows something";
  }
}

TEST(DryRunTest, EveryEndingAddsThatNothingWasChanged) {
  AreaBoard board;
  MakeBoardWithNewArea(board);
  const auto before = board.Files();
  const ProgramRun run = board.Run({"--dry-run", "--strict"}, "xx\x1b");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.errors,
            "faprobe: stopped with ESC after 1 file; the rest were not checked\n"
            "faprobe: dry run: no file was written or created\n");
  EXPECT_EQ(board.Files(), before);
}

// Takes away the right to write a file or a directory for the test and
// gives it back on the way out, so the temp directory can be removed: the
// permission bits for an ordinary user, the immutable flag for root (who
// writes whatever the bits say).
class Unwritable {
 public:
  explicit Unwritable(const fs::path& path) : path_(path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return;
    mode_ = status.st_mode & 07777;
    if (geteuid() != 0) {
      set_ = chmod(path.c_str(), mode_ & ~mode_t{0222}) == 0;
      return;
    }
    handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    set_ = handle_ >= 0 && ioctl(handle_, FS_IOC_GETFLAGS, &flags_) == 0 &&
           (flags_ |= FS_IMMUTABLE_FL, ioctl(handle_, FS_IOC_SETFLAGS, &flags_) == 0);
  }
  ~Unwritable() {
    if (set_ && handle_ < 0) (void)chmod(path_.c_str(), mode_);
    if (set_ && handle_ >= 0) {
      flags_ &= ~FS_IMMUTABLE_FL;
      (void)ioctl(handle_, FS_IOC_SETFLAGS, &flags_);
    }
    if (handle_ >= 0) ::close(handle_);
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;
  bool Set() const { return set_; }

 private:
  fs::path path_;
  mode_t mode_ = 0;
  int handle_ = -1;
  int flags_ = 0;
  bool set_ = false;
};

// The board's own directory in a line, so two boards' lines compare.
std::string WithoutRoot(std::string text, const Board& board) {
  const std::string root = board.root.path.string();
  for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
    text.replace(at, root.size(), "ROOT");
  }
  return text;
}

// What the real run cannot do, the dry run does not promise: it ends where
// the real run ends, with the same report, exit code and line, and the
// line that it was a dry run.
TEST(DryRunTest, EndsWithTheRealRunsErrorWhereTheRealRunCouldNotWrite) {
  struct Case {
    const char* name;
    void (*make)(AreaBoard&);
    fs::path (*unwritable)(const AreaBoard&);
    const char* report;  // the start of the real run's report
  };
  const Case cases[] = {
      {"a database that may not be written", MakeBoardWithNewArea,
       [](const AreaBoard& board) { return board.bbs / "DATA" / "UTILS.DAT"; },
       "Path/File access error"},
      {"a missing database in a directory that may not be written", MakeBoardWithNewArea,
       [](const AreaBoard& board) { return board.bbs / "DATA"; }, "Path/File access error"},
      {"DATABASE.CFG missing from a directory that may not be written",
       [](AreaBoard& board) {
         MakeBoardWithNewArea(board);
         fs::remove(board.bbs / "DATABASE.CFG");
       },
       [](const AreaBoard& board) { return board.bbs; }, "Path/File access error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard dry;
    AreaBoard real;
    c.make(dry);
    c.make(real);
    const Unwritable dryRefused(c.unwritable(dry));
    const Unwritable realRefused(c.unwritable(real));
    if (!dryRefused.Set() || !realRefused.Set()) {
      GTEST_SKIP() << "the file system here cannot take the right to write away";
    }
    const auto before = dry.Files();
    const ProgramRun dryRun = dry.Run({"--dry-run", "/S", "/D", ""}, NoEscapeKeys());
    const ProgramRun realRun = real.Run({"/S", "/D", ""}, NoEscapeKeys());

    EXPECT_EQ(realRun.exitCode, 255);
    EXPECT_NE(realRun.output.find(ErrorReportStart(c.report)), std::string::npos) << realRun.output;
    EXPECT_EQ(dryRun.exitCode, realRun.exitCode);
    EXPECT_EQ(dryRun.output, realRun.output);  // the report's address too
    EXPECT_EQ(
        WithoutRoot(dryRun.errors, dry),
        WithoutRoot(realRun.errors, real) + "faprobe: dry run: no file was written or created\n");
    EXPECT_EQ(dry.Files(), before);
  }
}

}  // namespace
}  // namespace faprobe::test
