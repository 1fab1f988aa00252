// A board runs the same wherever it sits on the host: 200 characters below
// the root of its drive, or 200 characters deep outside every mapped
// drive. The 129-character DOS limit is about the paths that the board's
// files hold, counted from the drive's root; a relative path counts its
// own names, not the current directory it starts from.
#include <gtest/gtest.h>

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
    const std::string expected = Banner() + FoundConfigLine("DBGROUP.CFG") + FoundAreasLine("A") +
                                 FoundConfigLine("SYSPATHS.CFG") + WorkingLine("Main area") +
                                 FoundLine("C:\\FILES\\A.TXT", std::nullopt, "") +
                                 MissingLine("C:\\FILES\\B.TXT") + Summary(1, 2, 1, 1);
    EXPECT_EQ(WithElapsedMasked(run.output), expected);
    EXPECT_TRUE(ReadFile(database) ==
                AfterFound(records.substr(0, 582), std::nullopt, std::nullopt) +
                    AfterMissing(records.substr(582)));
  }
}

}  // namespace
}  // namespace faprobe::test
