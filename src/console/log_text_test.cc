/*
 * Checks the log form from two sides: a table of hand-written inputs with their exact output, and
 * a sweep that puts each byte value at every place of a short text and checks properties of the
 * result instead of a fixed string.
 */
#include "console/log_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

std::string LogTextOf(std::string_view screenText) {
  std::string out;
  AppendLogText(screenText, out);
  return out;
}

TEST(LogText, EachKindOfByte) {
  const std::string end(kHostLineEnd);
  struct Case {
    std::string_view name;
    std::string screenText;
    std::string log;
  };
  // The two inputs that hold a NUL pass their length, 21 and 29 bytes, because a std::string made
  // from a bare literal ends at the first NUL.
  const Case cases[] = {
      {"plain text stays", "Found file areas :UgD", "Found file areas :UgD"},
      {"the NUL after a path is a blank", std::string("Found: DBGROUP.CFG\0\r\n", 21),
       "Found: DBGROUP.CFG " + end},
      {"the NUL keeps the columns after it", std::string("  Missing   C:\\A.ZIP\0      \r\n", 29),
       "  Missing   C:\\A.ZIP       " + end},
      {"box corner 0xC9 is U+2554, 0xCD U+2550, 0xBB U+2557", "\xC9\xCD\xBB",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {"the ESC of a board's title is escaped", "Working on: Evil\x1b[2Jtitle",
       "Working on: Evil\\x1B[2Jtitle"},
      {"CR LF is the host's line end", "a\r\nb\r\n", "a" + end + "b" + end},
      {"empty lines stay lines", "\r\n\r\n", end + end},
      {"a CR or LF alone is no line end", "a\rb\nc", "a\\x0Db\\x0Ac"},
      {"a CR before a line end", "a\r\r\n", "a\\x0D" + end},
      {"a LF CR is no line end", "a\n\rb", "a\\x0A\\x0Db"},
      {"tab, home, form feed, bell and DEL", "\t\x0b\x0c\x07\x7f", "\\x09\\x0B\\x0C\\x07\\x7F"},
      {"accented letters and 0xFF", "Caf\x82 \xFF", "Caf\xC3\xA9 \xC2\xA0"},
      {"the last control byte and the blank", "\x1f ", "\\x1F "},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LogTextOf(c.screenText), c.log) << c.name;
}

// Plain bytes are copied in runs: every byte value at every place of a run
// must still be converted, and the log never holds a control byte but
// those of its line ends.
TEST(LogText, EveryByteAtEveryPlaceOfARunIsText) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    // Places 0 and 19 leave no plain run before or after the byte.
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'x');
      text[at] = byte;
      const std::string log = LogTextOf(text);
      SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(at));
      EXPECT_LE(log.size(), text.size() * kLogTextGrowth);
      EXPECT_EQ(log.substr(0, at), std::string(at, 'x'));
      // The tail is counted from the end, since the tested byte may take several bytes in the log:
      // a control byte makes 19 + 4 = 23.
      EXPECT_EQ(log.substr(log.size() - (19 - at)), std::string(19 - at, 'x'));
      // The text holds a single byte that is not 'x', so 13 and 10 never meet as a pair, and even
      // they must come out escaped.
      for (const char c : log) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "control byte " << static_cast<int>(u);
      }
      // Lower values are left out because an escape does not read back: byte 1 becomes the four
      // characters \x01.
      if (value >= 0x80) {
        // A glyph reads back as the byte it shows.
        std::string back;
        EXPECT_TRUE(Utf8AsCp437(log, back));
        EXPECT_EQ(back, text);
      }
    }
  }
}

}  // namespace
}  // namespace faprobe
