#include "outputs/output_row.h"

#include <gtest/gtest.h>

#include <string>

#include "base/visible_text.h"
#include "host/name_hex.h"

namespace faprobe {
namespace {

// A host name's text is unambiguous: a backslash of the name is written
// twice, so a name that holds the four characters \x82 never reads as one
// that holds the byte 0x82.
TEST(OutputRowTest, AHostNameEscapesItsBackslashes) {
  struct Case {
    std::string bytes;
    std::string visible;
    bool escaped;
  } cases[] = {
      {"/srv/c/TOOL.ZIP", "/srv/c/TOOL.ZIP", false},
      {"/srv/c/ORF\x82.ZIP", "/srv/c/ORF\\x82.ZIP", true},
      {"/srv/c/ORF\\x82.ZIP", "/srv/c/ORF\\\\x82.ZIP", true},
      {"/srv/c/caf\xC3\xA9", "/srv/c/caf\xC3\xA9", false},
      {"a\\", "a\\\\", true},
      {"tab\there", "tab\\x09here", true},
  };
  for (const Case& c : cases) {
    std::string visible;
    EXPECT_EQ(AppendVisibleHostName(c.bytes, visible), c.escaped) << c.visible;
    EXPECT_EQ(visible, c.visible);
  }
  // Other host texts (notes) keep a backslash as it is.
  EXPECT_EQ(VisibleHostText("a\\b"), "a\\b");
}

TEST(OutputRowTest, CellsOfBothFormats) {
  std::string csv;
  std::string json;
  std::string scratch;
  for (const OutputFormat format : {OutputFormat::kCsv, OutputFormat::kJsonLines}) {
    std::string& out = format == OutputFormat::kCsv ? csv : json;
    OutputRow row(format, out, scratch);
    row.Text("word", "found", CellText::kWord);
    row.Text("title", "A, \"B\"\x1B", CellText::kCp437);
    row.Number("number", -12);
    row.Number("none", std::nullopt);
    row.TextOrNull("empty", "", CellText::kHostText);
    row.Text("empty_text", "", CellText::kCp437);
    row.Text("name", "x\\y", CellText::kHostName);
    row.Text("plain_name", "xy", CellText::kHostName);
    row.End();
  }
  EXPECT_EQ(csv, "found,\"A, \"\"B\"\"\\x1B\",-12,,,,x\\\\y,xy\r\n");
  // The name's bytes as the host names the file (on Windows its UTF-16
  // code units).
  std::string hex;
  AppendHostNameHex("x\\y", hex);
  EXPECT_EQ(json,
            "{\"word\":\"found\",\"title\":\"A, \\\"B\\\"\\\\x1B\",\"number\":-12,\"none\":null,"
            "\"empty\":null,\"empty_text\":\"\",\"name\":\"x\\\\\\\\y\",\"name_hex\":\"" +
                hex + "\",\"plain_name\":\"xy\"}\n");
  EXPECT_TRUE(hex == "785c79" || hex == "0078005c0079") << hex;
  const std::string_view columns[] = {"a", "b", "c"};
  EXPECT_EQ(CsvHeader(columns), "a,b,c\r\n");
}

}  // namespace
}  // namespace faprobe
