/*
 * Compares the notices with complete expected lines, so a changed word, blank or punctuation mark
 * fails a test. Tables pair each built line with its text, and ExpectOnePlainLine then checks the
 * form apart from the wording. What differs between hosts, the spelling of paths and the system's
 * error words, is taken from ShownPath and HostErrorText instead of being written out. The path
 * and drive facts are filled in by hand, so no real board, drive or lock is needed.
 */
#include "texts/ending_notice.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>

#include "host/host_error.h"
#include "host/path_form.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

// One line of UTF-8 text: no control byte but the line feed at its end.
void ExpectOnePlainLine(const std::string& line) {
  // back() on an empty string is undefined, so this must be an ASSERT. It leaves only this helper,
  // and the caller's loop goes on to its next case.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n') << line;
  // The bound leaves out the last byte, the line feed checked above; any line feed before it fails
  // as a control byte.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    // Where char is signed, the bytes of a UTF-8 letter such as é are negative and would fail the
    // comparison with 0x20.
    const auto byte = static_cast<unsigned char>(line[i]);
    // The byte is printed as an int, since an unsigned char would go to the stream as a raw
    // character.
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " in " << line;
  }
  EXPECT_TRUE(line.starts_with("faprobe: ")) << line;
}

// The counts 0, 1, 2 and 3 cover both forms of "file", and the cases with and without written
// records cover both texts of DoneAndRest.
TEST(EndingNoticeTest, EndingsSayWhatHappenedAndWhatToDo) {
  struct Case {
    std::string line, expected;
  };
  const Case cases[] = {
      {EscapeNotice(3),
       "faprobe: stopped with ESC after 3 files; their records are written, the rest were not "
       "checked\n"},
      {InputEndedNotice(1, "</dev/zero"),
       "faprobe: standard input ended at a key poll after 1 file, so the run stopped early; "
       "to run without a keyboard, give --no-input (or an endless input, as in faprobe "
       "</dev/zero)\n"},
      // A host with no endless input names only the option.
      {InputEndedNotice(2, ""),
       "faprobe: standard input ended at a key poll after 2 files, so the run stopped early; "
       "to run without a keyboard, give --no-input\n"},
      {AreasNeededNotice(),
       "faprobe: --no-input, and nothing chooses the areas to check: DBGROUP.CFG has no "
       "file-area group and the command line no area list; give the areas in parentheses, as "
       "in (FG), or an F group in DBGROUP.CFG; no area was checked and nothing was written\n"},
      {SignalNotice(SIGTERM, 0),
       "faprobe: ended by SIGTERM after 0 files; their records are written, the rest were not "
       "checked\n"},
      {SignalNotice(SIGINT, 2),
       "faprobe: ended by SIGINT (Ctrl+C) after 2 files; their records are written, the rest "
       "were not checked\n"},
      {BreakAtPromptNotice(),
       "faprobe: stopped with Ctrl+C at the area prompt; no area was checked and nothing was "
       "written\n"},
      {ConfigNotFoundNotice("SYSPATHS.CFG", "/srv/bbs/c/BBS"),
       "faprobe: SYSPATHS.CFG not found in " + ShownPath("/srv/bbs/c/BBS") +
           "; start faprobe in the board's directory, the one that holds DBGROUP.CFG and "
           "SYSPATHS.CFG\n"},
      {EscapeNotice(2, false),
       "faprobe: stopped with ESC after 2 files; the rest were not checked\n"},
      {DryRunNotice(""), "faprobe: dry run: no file was written or created\n"},
      {DryRunNotice("out.csv"),
       "faprobe: dry run: no file was written or created but the report out.csv\n"},
      {NothingWrittenNotice(true, "", "a.csv"),
       "faprobe: read-only run: no board file was written or created but the audit a.csv\n"},
  };
  // EXPECT_EQ does not stop the test, so one wrong line does not hide the others.
  for (const Case& c : cases) {
    EXPECT_EQ(c.line, c.expected);
    ExpectOnePlainLine(c.line);
  }
}

// The end line names this host's own way to run without a keyboard: the
// option everywhere, and /dev/zero only where the host has it.
TEST(EndingNoticeTest, InputEndedNamesTheHostsWayToRunWithoutAKeyboard) {
  // The redirection comes from the host's own constant, so this checks the value that the host
  // supplies, not a literal as in the table above.
  const std::string line = InputEndedNotice(0, kEndlessInputRedirection);
  EXPECT_NE(line.find("give --no-input"), std::string::npos) << line;
#ifdef _WIN32
  // Here the constant must not bring in a device that the host does not have.
  EXPECT_EQ(line.find("/dev/zero"), std::string::npos) << line;
#else
  // The blank after "faprobe" comes from the notice and the rest from the constant, so this also
  // checks how the two join.
  EXPECT_NE(line.find("faprobe </dev/zero"), std::string::npos) << line;
#endif
}

// The concerns lead ErrorNotice through its different branches: a complete path, an unmapped
// drive, a drive directory that is gone, a system error without a path, and nothing at all.
TEST(EndingNoticeTest, ErrorsNameThePathTheHostPathTheDriveAndTheSystemText) {
  // Every drive fact is in order here, so the expected line ends with the system's text and
  // carries no drive advice.
  ErrorConcern missingDirectory;
  missingDirectory.dosPath = "C:\\BBS\\DATA\\MAIN    .dat";
  missingDirectory.facts.drive = 'C';
  missingDirectory.facts.driveMapped = true;
  missingDirectory.facts.driveDirectory = "/srv/c";
  missingDirectory.facts.driveDirectoryExists = true;
  missingDirectory.facts.hostPath = "/srv/c/BBS/DATA/MAIN    .dat";
  missingDirectory.hostError = ENOENT;

  // Only the path and the letter are set. The expected line relies on driveMapped being false and
  // hostPath being empty by default.
  ErrorConcern unmapped;
  unmapped.dosPath = "D:\\DATA\\X.dat";
  unmapped.facts.drive = 'D';

  // A copy, so that the two changes below leave missingDirectory as its own case needs it.
  ErrorConcern driveGone = missingDirectory;
  driveGone.facts.driveDirectoryExists = false;
  // The escape byte must come out as the visible text \x1B; sent raw, this sequence would clear
  // the screen of many terminals.
  driveGone.facts.driveDirectory = "/mnt/\x1b[2Jcd";

  // With neither path set, the system's text follows the message directly.
  ErrorConcern noPath;
  noPath.hostError = ENOSPC;

  struct Case {
    int number;
    // A reference is enough: the ErrorConcern{} temporaries in the table live as long as the
    // table, because brace initialisation of an aggregate extends their lifetime.
    const ErrorConcern& concern;
    std::string expected;
  };
  // The host's own words for its errors ("No such file or directory" on
  // Linux) end the line as the host gives them.
  const std::string noEntry = HostErrorText(ENOENT);
  // 76 appears twice with the same message, so only the drive advice tells the two lines apart. 12
  // and 62 share an empty concern: 12 gives the bare message, while 62 adds the hint about the
  // area prompt.
  const Case cases[] = {
      {76, missingDirectory,
       "faprobe: Path not found: C:\\BBS\\DATA\\MAIN    .dat (host path " +
           ShownPath("/srv/c/BBS/DATA/MAIN    .dat") + "): " + noEntry + "\n"},
      {68, unmapped,
       "faprobe: Device unavailable: D:\\DATA\\X.dat; drive D: is not mapped: set "
       "FAPROBE_DRIVE_D to its host directory\n"},
      {76, driveGone,
       "faprobe: Path not found: C:\\BBS\\DATA\\MAIN    .dat (host path " +
           ShownPath("/srv/c/BBS/DATA/MAIN    .dat") + "): " + noEntry +
           "; drive C: is FAPROBE_DRIVE_C=" + ShownPath("/mnt/") +
           "\\x1B[2Jcd, which is not a directory\n"},
      {61, noPath, "faprobe: Disk full: " + HostErrorText(ENOSPC) + "\n"},
      {12, ErrorConcern{}, "faprobe: Unprintable error\n"},
      {62, ErrorConcern{},
       "faprobe: Input past end of file: standard input ended before the answer to the area "
       "prompt; end the answer with a carriage return, or give the areas in parentheses\n"},
  };
  for (const Case& c : cases) {
    const std::string line = ErrorNotice(c.number, c.concern);
    EXPECT_EQ(line, c.expected);
    ExpectOnePlainLine(line);
  }
}

TEST(EndingNoticeTest, AreaWarningsNameTheAreaAndItsDirectory) {
  // The drive is mapped and present, so the warning must say that the directory does not exist and
  // show its host path.
  DosPathFacts missing;
  missing.drive = 'C';
  missing.driveMapped = true;
  missing.driveDirectoryExists = true;
  missing.hostPath = "/srv/c/FILES/GONE";
  // The title tests three conversions at once: byte 0x82 is é in code page 437, the escape byte
  // becomes \x1B, and the blanks that pad the end are dropped.
  EXPECT_EQ(AreaDirectoryWarning('A', "Caf\x82 \x1b[31m files    ", "C:\\FILES\\GONE", missing, 3),
            "faprobe: warning: area A (Café \\x1B[31m files): directory C:\\FILES\\GONE does not "
            "exist (host path " +
                ShownPath("/srv/c/FILES/GONE") + "); its 3 files were counted missing\n");
  // With only the letter set the drive counts as unmapped, so the warning names the variable to
  // set and no host path.
  DosPathFacts unmapped;
  unmapped.drive = 'E';
  // The small area letter must stay small, and the count of 1 must give "file was".
  const std::string line = AreaDirectoryWarning('e', "CD", "E:\\CDROM", unmapped, 1);
  EXPECT_EQ(line,
            "faprobe: warning: area e (CD): directory E:\\CDROM lies on drive E:, which is not "
            "mapped (set FAPROBE_DRIVE_E); its 1 file was counted missing\n");
  ExpectOnePlainLine(line);
}

// The lines of the board's lock: the holder by its number or as unknown,
// the wait in seconds, and a host path that cannot reach the terminal as
// a control sequence.
TEST(EndingNoticeTest, TheLinesOfTheBoardsLockNameTheHolderAndTheWait) {
  struct Case {
    std::string line, expected;
  };
  // Holder 4242 is named by its number and holder 0 as unknown. A wait of 0 brings the --wait-lock
  // hint; waits of 1 and 600 replace it with "1 second" and "600 seconds".
  const Case cases[] = {
      {BoardInUseNotice(4242, "/srv/bbs/DBGROUP.CFG", 0),
       "faprobe: the board is in use by another run: process 4242 holds the lock on DBGROUP.CFG "
       "(" +
           ShownPath("/srv/bbs/DBGROUP.CFG") +
           "); nothing was read or written; --wait-lock=SECONDS waits for it\n"},
      {BoardInUseNotice(0, "/srv/bbs/DBGROUP.CFG", 0),
       "faprobe: the board is in use by another run: a process that cannot be told holds the "
       "lock on DBGROUP.CFG (" +
           ShownPath("/srv/bbs/DBGROUP.CFG") +
           "); nothing was read or written; "
           "--wait-lock=SECONDS waits for it\n"},
      {BoardInUseNotice(7, "/b\x1b[2J/DBGROUP.CFG", 1),
       "faprobe: the board is in use by another run: process 7 still held the lock on "
       "DBGROUP.CFG (" +
           ShownPath("/b\\x1B[2J/DBGROUP.CFG") +
           ") after 1 second of waiting; nothing was read or "
           "written\n"},
      {BoardInUseNotice(7, "/b/DBGROUP.CFG", 600),
       "faprobe: the board is in use by another run: process 7 still held the lock on "
       "DBGROUP.CFG (" +
           ShownPath("/b/DBGROUP.CFG") +
           ") after 600 seconds of waiting; nothing was read or "
           "written\n"},
      {LockWaitSignalNotice(SIGINT, 0, "/b/DBGROUP.CFG"),
       "faprobe: ended by SIGINT (Ctrl+C) while waiting for the board's lock on DBGROUP.CFG "
       "(" +
           ShownPath("/b/DBGROUP.CFG") +
           "), which a process that cannot be told holds; nothing was read or "
           "written\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line, c.expected);
    ExpectOnePlainLine(c.line);
  }
  // Only the form is checked here, as the system's words within the line differ between hosts.
  ExpectOnePlainLine(LockNotTakenNotice("/b/DBGROUP.CFG", kHostNoSuchEntry));
}

}  // namespace
}  // namespace faprobe
