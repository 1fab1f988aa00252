#include "outputs/output_row.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/visible_text.h"
#include "host/name_hex.h"
#include "host/path_form.h"
#include "outputs/csv_cell.h"

namespace faprobe {
namespace {

// `text` as the general rules write a text cell of `format`.
void MakeTextCell(OutputFormat format, std::string_view text, std::string& out) {
  std::string scratch;
  OutputRow::MakeTextCell(format, text, CellText::kHostText, scratch, out);
}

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

// A cell is written as the rules of visible text and of the cell make it,
// whether or not its text is one that goes in as its bytes: every kind of
// text in both formats, with each byte that a rule changes at each place
// of texts that end inside, at and past the eight bytes looked at at once.
TEST(OutputRowTest, EveryTextCellIsWhatTheRulesMakeOfIt) {
  const std::string specials[] = {",",    "\"", "\\", "\r", "\n", "\x1F", "\x7F",
                                  "\x82", "'",  "=",  "-",  "@",  " ",    "A"};
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1; length <= 17; ++length) {
    for (const std::string& special : specials) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, 'x');
        text.replace(at, 1, special);
        texts.push_back(text);
      }
    }
  }
  for (const OutputFormat format : {OutputFormat::kCsv, OutputFormat::kJsonLines}) {
    for (const CellText kind : {CellText::kCp437, CellText::kHostText, CellText::kHostName}) {
      for (const std::string& text : texts) {
        std::string row;
        std::string scratch;
        {
          // The cells are all in `row` once the row is done with.
          OutputRow cells(format, row, scratch);
          cells.Text("c", text, kind);
        }
        std::string visible;
        if (kind == CellText::kCp437) AppendVisibleCp437(text, visible);
        if (kind == CellText::kHostText) AppendVisibleHostText(text, visible);
        if (kind == CellText::kHostName) AppendVisibleHostName(ShownPath(text), visible);
        std::string expected = format == OutputFormat::kCsv ? "" : "{\"c\":";
        if (format == OutputFormat::kCsv) {
          AppendCsvTextCell(visible, expected);
        } else {
          AppendJsonString(visible, expected);
          if (kind == CellText::kHostName && visible.size() != text.size()) {
            expected += ",\"c_hex\":\"";
            AppendHostNameHex(text, expected);
            expected += '"';
          }
        }
        EXPECT_EQ(row, expected) << static_cast<int>(format) << " " << static_cast<int>(kind)
                                 << " [" << text << "]";
      }
    }
  }
}

// The program's own words and a row's numbers, after other cells: one
// comma between cells in CSV, a text mark where a spreadsheet would see a
// formula.
TEST(OutputRowTest, WordsAndNumbersTakeTheirPlaceAmongTheCells) {
  std::string row;
  std::string scratch;
  OutputRow cells(OutputFormat::kCsv, row, scratch);
  cells.Number("first", 7);
  cells.Text("word", "-0001-01-01T00:00:00+00:00", CellText::kWord);
  cells.Number("none", std::nullopt);
  cells.TextOrNull("null", "", CellText::kWord);
  cells.Number("last", INT64_MIN);
  cells.End();
  EXPECT_EQ(row, "7,'-0001-01-01T00:00:00+00:00,,,-9223372036854775808\r\n");
}

// Numbers and words wait on the stack and go into the row in pieces: a row
// of them is what the general rules write (the digits of std::to_chars, a
// word as a text cell), for numbers of every length and sign, words of
// every length up to past the ones copied without a call, rows long enough
// that what waits goes out several times, and a column name or word too
// long to wait at all.
TEST(OutputRowTest, NumbersAndWordsAreWhatTheGeneralRulesWrite) {
  std::vector<int64_t> numbers = {INT64_MIN, INT64_MAX, -1, 0};
  for (int64_t ten = 1; ten <= INT64_MAX / 10; ten *= 10) {
    for (const int64_t n : {ten - 1, ten, ten + 1, 7 * ten, -ten, -(ten - 1)}) numbers.push_back(n);
  }
  numbers.push_back(static_cast<int64_t>(UINT32_MAX));
  std::vector<std::string> words = {"-mark", "'mark", std::string(300, 'w')};
  // Every byte another, so that a byte copied to the wrong place shows.
  const std::string letters = "abcdefghijklmnopqrstu";
  for (std::size_t length = 0; length <= letters.size(); ++length) {
    words.push_back(letters.substr(0, length));
  }
  const std::string longColumn(300, 'c');
  for (const OutputFormat format : {OutputFormat::kCsv, OutputFormat::kJsonLines}) {
    const bool json = format == OutputFormat::kJsonLines;
    std::string row;
    std::string scratch;
    std::string expected = json ? "{" : "";
    OutputRow cells(format, row, scratch);
    auto start = [&](std::string_view column) {
      if (expected.size() > (json ? 1u : 0u)) expected += ',';
      if (json) expected.append("\"").append(column).append("\":");
    };
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // After the first 40 the numbers come one after another, more than
      // can wait at once.
      const bool mixed = i < 40;
      const std::string_view column = mixed && i % 7 == 3 ? std::string_view(longColumn) : "number";
      cells.Number(column, numbers[i]);
      start(column);
      char digits[24];
      const std::to_chars_result end = std::to_chars(digits, std::end(digits), numbers[i]);
      expected.append(digits, end.ptr);
      if (mixed && i % 5 == 0) {
        cells.Text("text", "x,y", CellText::kHostText);
        start("text");
        MakeTextCell(format, "x,y", expected);
      }
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string_view column = i % 4 == 1 ? std::string_view(longColumn) : "w";
      cells.Word(column, words[i]);
      start(column);
      MakeTextCell(format, words[i], expected);
    }
    cells.WordOrNull("null", "");
    start("null");
    expected += json ? "null" : "";
    cells.End();
    expected += json ? "}\n" : "\r\n";
    EXPECT_EQ(row, expected) << static_cast<int>(format);
  }
}

}  // namespace
}  // namespace faprobe
