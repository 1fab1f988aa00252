// Whole runs with --max-missing=PERCENT, and the warning for an area whose
// directory is empty: an area in which more than PERCENT of the records
// would be newly marked missing (its directory empty, as a mount point
// whose share did not mount, or missing) is shown as ever and not written
// at all; every other area of the run is scanned and written as without
// the option.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/board_layout.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/fault_board.h"

namespace faprobe::test {
namespace {

constexpr const char* kWarning = "faprobe: warning: ";

// Area B, "Uploads" in C:\FILES\UP, one record per character of `records`:
// '+' a file on disk, '-' a file not there, '=' a file not there whose
// record is marked missing already (its missing flag 1), '*' a file on
// disk whose record is marked missing. Without a file on disk the
// directory is empty, or with `directory` false not there at all. Areas A
// (before it) and C (after it) each have their one file on disk.
struct Uploads {
  std::string records;
  bool directory = true;
};

std::string UploadName(std::size_t i) { return "F" + std::to_string(i + 1) + ".ZIP"; }

void MakeUploadsBoard(AreaBoard& board, const Uploads& uploads) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < uploads.records.size(); ++i) names.push_back(UploadName(i));
  board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP"}},
               {'B', "UP", "C:\\FILES\\UP", "Uploads", names},
               {'C', "OLD", "C:\\FILES\\OLD", "Archive", {"OLD.ZIP"}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  board.PutDriveCFile("FILES/OLD/OLD.ZIP", "old");
  if (uploads.directory) fs::create_directories(board.driveC / "FILES" / "UP");
  std::string database = board.DatabaseBytes("UP");
  for (std::size_t i = 0; i < uploads.records.size(); ++i) {
    const char kind = uploads.records[i];
    if (kind == '+' || kind == '*') board.PutDriveCFile("FILES/UP/" + names[i], "up");
    // A file not there was found by the run before ('-': newly missing
    // now); the others were marked missing by it.
    PutLe16(database, i * layout::kFileRecord + layout::kMissingFlag, kind == '-' ? 0 : 1);
  }
  WriteFile(board.bbs / "DATA" / "UP.DAT", database);
}

std::string UploadsHostPath(const AreaBoard& board) {
  return (board.driveC / "FILES" / "UP").string();
}

// `writesNothing`: a dry or read-only run, which names what a real run does.
std::string Refusal(const AreaBoard& board, int newly, int records, int shown, int percent,
                    bool writesNothing = false) {
  return std::string(kWarning) + "area B (Uploads), directory C:\\FILES\\UP (host path " +
         UploadsHostPath(board) + "): " + std::to_string(newly) + " of " + std::to_string(records) +
         " records (" + std::to_string(shown) +
         "%) would be newly marked missing, more than --max-missing=" + std::to_string(percent) +
         " allows, so " +
         (writesNothing ? "a real run writes none of the area's records\n"
                        : "none of the area's records was written\n");
}

std::string EmptyDirectory(const AreaBoard& board, int missing) {
  return std::string(kWarning) + "area B (Uploads): directory C:\\FILES\\UP (host path " +
         UploadsHostPath(board) +
         ") is empty, as a mount point is when its share is not mounted; its " +
         std::to_string(missing) + " files were counted missing\n";
}

std::string NoDirectory(const AreaBoard& board, int missing) {
  return std::string(kWarning) + "area B (Uploads): directory C:\\FILES\\UP does not exist (host " +
         "path " + UploadsHostPath(board) + "); its " + std::to_string(missing) +
         " files were counted missing\n";
}

// The last line of a completed run; areas A and C add a file found each.
std::string MissingCount(int missing, int uploads) {
  return std::string(kWarning) + std::to_string(missing) + " of " + std::to_string(uploads + 2) +
         " files " + (missing == 1 ? "was" : "were") + " missing, in 1 area; --report=FILE lists " +
         (missing == 1 ? "it\n" : "them\n");
}

// The line of what changed since the last run that wrote the records, with
// the last run's flags of `records` (every record marked missing but those
// of '-'; areas A and C hold one record each, whose file is there: back),
// after the count of missing files in `ending`.
std::string WithChanges(std::string ending, const std::string& records) {
  const auto count = [&](char kind) { return std::count(records.begin(), records.end(), kind); };
  const std::size_t newly = static_cast<std::size_t>(count('-'));
  const std::size_t back = static_cast<std::size_t>(count('+') + count('*') + 2);
  if (newly == 0) return ending;
  const std::string line = std::string(kWarning) +
                           "since the last run that wrote these records: " + std::to_string(newly) +
                           " newly missing, " + std::to_string(back) +
                           " back, 0 sizes differ; --report=FILE lists them\n";
  const std::size_t counted = ending.find(" missing, in ");
  const std::size_t at = counted == std::string::npos ? 0 : ending.find('\n', counted) + 1;
  return ending.insert(at, line);
}

// The arguments without --max-missing: the run to compare with.
std::vector<std::string> WithoutLimit(const std::vector<std::string>& arguments) {
  std::vector<std::string> without;
  for (const std::string& argument : arguments) {
    if (!argument.starts_with("--max-missing=")) without.push_back(argument);
  }
  return without;
}

struct LimitCase {
  const char* name;
  Uploads uploads;
  std::vector<std::string> arguments;
  bool refused;  // area B is left exactly as it was
  // The lines on standard error: the refusal, written when it is decided,
  // and the lines of the run's end, which the run without the option
  // writes too.
  std::string (*refusal)(const AreaBoard&);
  std::string (*ending)(const AreaBoard&);
};

// Each case beside the same board run without --max-missing: the same
// screen, byte for byte, and the same files, but area B's database, which
// a refused area keeps as it was before the run.
void CheckLimitCase(const LimitCase& c) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (strict ? " --strict" : ""));
    AreaBoard board;
    AreaBoard plain;
    MakeUploadsBoard(board, c.uploads);
    MakeUploadsBoard(plain, c.uploads);
    const std::string before = board.DatabaseBytes("UP");
    std::vector<std::string> arguments = c.arguments;
    if (strict) arguments.insert(arguments.begin(), "--strict");
    const ProgramRun run = board.Run(arguments, NoEscapeKeys());
    const ProgramRun plainRun = plain.Run(WithoutLimit(arguments), NoEscapeKeys());

    const std::string ending = WithChanges(c.ending(board), c.uploads.records);
    const std::string refusal = c.refusal == nullptr ? std::string() : c.refusal(board);
    EXPECT_EQ(run.errors, refusal + ending);
    EXPECT_EQ(plainRun.errors, WithChanges(c.ending(plain), c.uploads.records));
    EXPECT_EQ(run.exitCode, strict && !run.errors.empty() ? 1 : 0);
    EXPECT_EQ(WithElapsedMasked(run.output), WithElapsedMasked(plainRun.output));
    auto files = board.Files();
    auto plainFiles = plain.Files();
    const std::string database = "c/BBS/DATA/UP.DAT";
    if (c.refused) {
      EXPECT_TRUE(files[database] == before) << "area B was written";
      EXPECT_FALSE(plainFiles[database] == before) << "the run without the option writes it";
      files.erase(database);
      plainFiles.erase(database);
    }
    EXPECT_TRUE(files == plainFiles) << "the other files differ from the run without the option";
  }
}

TEST(MissingLimitRunTest, AnAreaOverTheLimitIsNotWrittenAndEveryOtherAreaIs) {
  const LimitCase cases[] = {
      {"an empty directory, without the option",
       {"--", true},
       {},
       false,
       nullptr,
       [](const AreaBoard& board) { return EmptyDirectory(board, 2) + MissingCount(2, 2); }},
      {"an empty directory, with --max-missing=50",
       {"--", true},
       {"--max-missing=50"},
       true,
       [](const AreaBoard& board) { return Refusal(board, 2, 2, 100, 50); },
       [](const AreaBoard& board) { return EmptyDirectory(board, 2) + MissingCount(2, 2); }},
      {"a directory that does not exist, with --max-missing=50",
       {"--", false},
       {"--max-missing=50"},
       true,
       [](const AreaBoard& board) { return Refusal(board, 2, 2, 100, 50); },
       [](const AreaBoard& board) { return NoDirectory(board, 2) + MissingCount(2, 2); }},
      {"3 of 5 newly missing (60%) with --max-missing=50",
       {"++---"},
       {"/S", "--max-missing=50", "/D", ""},
       true,
       [](const AreaBoard& board) { return Refusal(board, 3, 5, 60, 50); },
       [](const AreaBoard&) { return MissingCount(3, 5); }},
      {"2 of 5 newly missing (40%) with --max-missing=50",
       {"+++--"},
       {"--max-missing=50"},
       false,
       nullptr,
       [](const AreaBoard&) { return MissingCount(2, 5); }},
      {"exactly the limit, 2 of 4 (50%) with --max-missing=50",
       {"+-+-"},
       {"--max-missing=50"},
       false,
       nullptr,
       [](const AreaBoard&) { return MissingCount(2, 4); }},
      {"records marked missing before do not count: 3 of 5 missing, 1 newly (20%)",
       {"++-=="},
       {"--max-missing=50"},
       false,
       nullptr,
       [](const AreaBoard&) { return MissingCount(3, 5); }},
      {"1 of 3 newly missing (33.3%) is over 33, shown rounded up as 34%",
       {"*+-"},
       {"--max-missing=33"},
       true,
       [](const AreaBoard& board) { return Refusal(board, 1, 3, 34, 33); },
       [](const AreaBoard&) { return MissingCount(1, 3); }},
      {"--max-missing=0 refuses an area with one file newly missing",
       {"++++-"},
       {"--max-missing=0"},
       true,
       [](const AreaBoard& board) { return Refusal(board, 1, 5, 20, 0); },
       [](const AreaBoard&) { return MissingCount(1, 5); }},
      {"--max-missing=0 writes an area with nothing newly missing",
       {"++=="},
       {"--max-missing=0"},
       false,
       nullptr,
       [](const AreaBoard&) { return MissingCount(2, 4); }},
      {"--max-missing=100 refuses no area, an empty directory's neither",
       {"--", true},
       {"--max-missing=100"},
       false,
       nullptr,
       [](const AreaBoard& board) { return EmptyDirectory(board, 2) + MissingCount(2, 2); }},
      // Nothing is written either way: the files are the same as the dry
      // run's without the option, which were the files before the run.
      {"a dry run says what a real run would not write",
       {"++---"},
       {"--dry-run", "--max-missing=50"},
       false,
       [](const AreaBoard& board) { return Refusal(board, 3, 5, 60, 50, true); },
       [](const AreaBoard&) {
         return MissingCount(3, 5) + "faprobe: dry run: no file was written or created\n";
       }},
      {"a read-only run says what a real run would not write",
       {"++---"},
       {"--read-only", "--max-missing=50"},
       false,
       [](const AreaBoard& board) { return Refusal(board, 3, 5, 60, 50, true); },
       [](const AreaBoard&) {
         return MissingCount(3, 5) +
                "faprobe: read-only run: no board file was written or created\n";
       }},
  };
  for (const LimitCase& c : cases) CheckLimitCase(c);
}

// The report's rows of a refused area say that their records were not
// written, after the reason of a missing file; the other areas' rows are
// as without the option.
TEST(MissingLimitRunTest, TheReportSaysWhichRecordsWereNotWritten) {
  AreaBoard board;
  MakeUploadsBoard(board, {"+--"});
  const ProgramRun run = board.Run({"--max-missing=50", "--report=check.csv"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0);
  const std::string host = board.driveC.string();
  // Each record was marked missing by the run before but F2 and F3, found
  // then; the stored sizes are the board's pattern.
  EXPECT_EQ(ReadFile(board.bbs / "check.csv"),
            std::string(kReportHeader) +
                "A,Utilities,1,C:\\FILES\\UTILS\\TOOL.ZIP,found,4,2001-06-01T12:00:00+00:00," +
                host +
                "/FILES/UTILS/TOOL.ZIP,,missing,2879692182,back\r\n"
                "B,Uploads,1,C:\\FILES\\UP\\F1.ZIP,found,2,2001-06-01T12:00:00+00:00," +
                host +
                "/FILES/UP/F1.ZIP,not written (over --max-missing),missing,2879692182,back\r\n"
                "B,Uploads,2,C:\\FILES\\UP\\F2.ZIP,missing,,,,no such file; not written (over "
                "--max-missing),found,3098651299,newly missing\r\n"
                "B,Uploads,3,C:\\FILES\\UP\\F3.ZIP,missing,,,,no such file; not written (over "
                "--max-missing),found,3317610416,newly missing\r\n"
                "C,Archive,1,C:\\FILES\\OLD\\OLD.ZIP,found,3,2001-06-01T12:00:00+00:00," +
                host + "/FILES/OLD/OLD.ZIP,,missing,2879692182,back\r\n");
}

// The pass of lookups reads no key from redirected input: each byte answers
// the poll it answers without the option. A stop after records of a
// refused area were shown no longer says that the records of the files
// done are written.
TEST(MissingLimitRunTest, KeyPollsAreTheScansOwnAndAStopSaysWhatWasNotWritten) {
  struct Case {
    const char* name;
    std::string input;
    std::string stop;
  };
  // The polls: area A's start and its record, area B's start and its two
  // records, area C's start.
  const Case cases[] = {
      {"ESC before area B's first record", "xxx\x1b",
       "faprobe: stopped with ESC after 1 file; their records are written, the rest were not "
       "checked\n"},
      {"ESC at area C's start", "xxxxx\x1b",
       "faprobe: stopped with ESC after 3 files; the rest were not checked\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard board;
    AreaBoard plain;
    MakeUploadsBoard(board, {"--", true});
    MakeUploadsBoard(plain, {"--", true});
    const std::string before = board.DatabaseBytes("UP");
    const ProgramRun run = board.Run({"--strict", "--max-missing=50"}, c.input);
    const ProgramRun plainRun = plain.Run({"--strict"}, c.input);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output, plainRun.output);
    EXPECT_EQ(run.errors, Refusal(board, 2, 2, 100, 50) + c.stop);
    EXPECT_TRUE(board.DatabaseBytes("UP") == before);
    EXPECT_TRUE(board.DatabaseBytes("UTILS") == plain.DatabaseBytes("UTILS"));
  }
}

// A terminating signal during the pass of lookups ends the run at once:
// no record of the area shown, none written.
TEST(MissingLimitRunTest, ASignalDuringTheLookupsAloneEndsTheRunWithNothingWritten) {
  FaultBoard board;
  MakeFaultBoard(board, 6, 3);
  // Every record found by the run before, so the pass looks each one up.
  for (std::size_t at = 0; at + layout::kFileRecord <= board.mainBefore.size();
       at += layout::kFileRecord) {
    PutLe16(board.mainBefore, at + layout::kMissingFlag, 0);
  }
  WriteFile(MainDatabase(board), board.mainBefore);
  const fs::path input = board.root.path / "input";
  WriteFile(input, std::string(256, 'x'));
  // The first stat of A.TXT is the pass's, before the scan's first lookup.
  const ProgramRun run =
      RunFaprobe(board.bbs, {"--max-missing=100"}, input,
                 FaultEnvironment(board, {"FAULT_SHIM_INTERRUPT_STAT=A.TXT",
                                          "FAULT_SHIM_INTERRUPT_SIGNAL=" + std::to_string(SIGTERM),
                                          "FAPROBE_LOOKAHEAD=0"}));
  EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.output;
  EXPECT_EQ(CountOf(run.output, "C:\\FILES\\"), 0u) << run.output;
  EXPECT_EQ(run.errors,
            "faprobe: warning: area A (Never visited), directory C:\\FILES, is record 3 of "
            "DATABASE.CFG, its last, which is never checked; the board needs one more record "
            "after it for the area to be checked\n"
            "faprobe: ended by SIGTERM after 0 files; their records are written, the rest were "
            "not checked\n");
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainBefore);
  EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondBefore);
}

// PERCENT is a whole number from 0 to 100; anything else is refused as a
// bad long option is, before anything is read or written.
TEST(MissingLimitRunTest, APercentThatIsNoWholeNumberFrom0To100IsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const std::string notAPercent =
      " is refused: PERCENT is a whole number from 0 to 100, as in --max-missing=50; see faprobe "
      "--help\n";
  const Case cases[] = {
      {{"--max-missing=101"}, "faprobe: --max-missing=101" + notAPercent},
      {{"--max-missing=50%"}, "faprobe: --max-missing=50%" + notAPercent},
      {{"--max-missing=-1"}, "faprobe: --max-missing=-1" + notAPercent},
      {{"--max-missing=2.5"}, "faprobe: --max-missing=2.5" + notAPercent},
      {{"--max-missing="}, "faprobe: --max-missing=" + notAPercent},
      {{"--max-missing", "50"},
       "faprobe: --max-missing takes its percent after an equals sign, with no blank: write "
       "--max-missing=50; see faprobe --help\n"},
      {{"--max-missing", "--strict"},
       "faprobe: --max-missing takes its percent after an equals sign, with no blank: write "
       "--max-missing=PERCENT; see faprobe --help\n"},
      {{"--max-missing=50", "--max-missing=10"},
       "faprobe: one --max-missing only: --max-missing=50 was given, and then "
       "'--max-missing=10'; see faprobe --help\n"},
      {{"/S --max-missing=50"},
       "faprobe: give --max-missing=50 as its own argument, not inside '/S --max-missing=50'; "
       "see faprobe --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    AreaBoard board;
    MakeUploadsBoard(board, {"--", true});
    EXPECT_EQ(board.RunRefused(c.arguments, 64).errors, c.errors);
  }
}

}  // namespace
}  // namespace faprobe::test
