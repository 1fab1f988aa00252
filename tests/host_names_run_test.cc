// Whole runs on a board whose file names were converted to UTF-8 when it
// was copied onto the host: a record name with bytes above 127 also finds
// the entry spelt as its code page 437 form in UTF-8.
#include <gtest/gtest.h>

#include <optional>

#include "support/area_board.h"
#include "support/expected_output.h"
#include "support/expected_records.h"

namespace faprobe::test {
namespace {

TEST(HostNamesRunTest, RecordNamesInCodePage437FindTheirUtf8Entries) {
  AreaBoard board;
  board.Write({{'A',
                "NEW",
                "C:\\FILES\\NEW",
                "New uploads",
                {"CAF\x82.ZIP", "\x84RGER.TXT",
                 "\x8E"
                 "RGER.TXT",
                 "\x94L.TXT"}}});
  board.PutDriveCFile("FILES/NEW/Caf\xC3\xA9.zip", "coffee");  // Café.zip
  board.PutDriveCFile("FILES/NEW/\xC3\xA4rger.txt", "anger");  // ärger.txt
  const std::string before = board.DatabaseBytes("NEW");

  const ProgramRun run = board.Run({}, NoEscapeKeys());

  EXPECT_EQ(run.exitCode, 0);
  // The screen shows the names as the records hold them.
  EXPECT_EQ(WithElapsedMasked(run.output),
            RunStart("A") + WorkingLine("New uploads") +
                FoundLine("C:\\FILES\\NEW\\CAF\x82.ZIP", std::nullopt, "") +
                FoundLine("C:\\FILES\\NEW\\\x84RGER.TXT", std::nullopt, "") +
                // Ä is no ASCII letter: it does not match ä in any case.
                MissingLine("C:\\FILES\\NEW\\\x8ERGER.TXT") +
                MissingLine("C:\\FILES\\NEW\\\x94L.TXT") + Summary(1, 4, 2, 2));
  const std::string after = board.DatabaseBytes("NEW");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 582), AfterFound(before.substr(0, 582), std::nullopt, std::nullopt));
  EXPECT_EQ(after.substr(582, 582),
            AfterFound(before.substr(582, 582), std::nullopt, std::nullopt));
  EXPECT_EQ(after.substr(1164, 582), AfterMissing(before.substr(1164, 582)));
  EXPECT_EQ(after.substr(1746, 582), AfterMissing(before.substr(1746, 582)));
}

}  // namespace
}  // namespace faprobe::test
