#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace faprobe {
namespace {

std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Complete keys: the bytes a terminal sends for one key press.
TEST(DecodeKeyTest, KeysOfTheTerminalsBecomePcKeys) {
  struct Case {
    std::string bytes;
    std::string key;
  } cases[] = {
      {"a", "a"},
      {"\x03", "\x03"},  // Ctrl+C is an ordinary key
      {"\r", "\r"},
      {"\n", "\r"},
      {"\x7f", "\b"},
      {"\b", "\b"},
      {"\t", "\t"},
      {std::string(1, '\0'), Scan(3)},
      {"\x1b[A", Scan(72)},
      {"\x1b[B", Scan(80)},
      {"\x1b[C", Scan(77)},
      {"\x1b[D", Scan(75)},
      {"\x1bOA", Scan(72)},
      {"\x1bOD", Scan(75)},
      {"\x1b[H", Scan(71)},
      {"\x1b[F", Scan(79)},
      {"\x1bOH", Scan(71)},
      {"\x1bOF", Scan(79)},
      {"\x1b[1~", Scan(71)},
      {"\x1b[7~", Scan(71)},
      {"\x1b[4~", Scan(79)},
      {"\x1b[8~", Scan(79)},
      {"\x1b[2~", Scan(82)},
      {"\x1b[3~", Scan(83)},
      {"\x1b[5~", Scan(73)},
      {"\x1b[6~", Scan(81)},
      {"\x1bOP", Scan(59)},
      {"\x1bOQ", Scan(60)},
      {"\x1bOR", Scan(61)},
      {"\x1bOS", Scan(62)},
      {"\x1b[11~", Scan(59)},
      {"\x1b[15~", Scan(63)},
      {"\x1b[17~", Scan(64)},
      {"\x1b[21~", Scan(68)},
      {"\x1b[23~", Scan(133)},
      {"\x1b[24~", Scan(134)},
      {"\x1b[[A", Scan(59)},
      {"\x1b[[E", Scan(63)},  // the Linux console's F1 and F5
      // xterm modifiers: Shift 2, Alt 3, Ctrl 5
      {"\x1b[1;5C", Scan(116)},
      {"\x1b[1;5D", Scan(115)},
      {"\x1b[1;3A", Scan(152)},
      {"\x1b[1;2A", Scan(72)},
      {"\x1b[3;5~", Scan(147)},
      {"\x1b[1;2P", Scan(84)},
      {"\x1b[15;5~", Scan(98)},
      {"\x1b[24;3~", Scan(140)},
      {"\x1b[Z", Scan(15)},
      {"\x1bOc", Scan(116)},
      {"\x1b[2^", Scan(146)},  // rxvt
      // UTF-8 of code page 437 characters back to their bytes
      {"\xc3\x87", "\x80"},
      {"\xe2\x95\x94", "\xc9"},
      {"\xc2\xa0", "\xff"},
      {"\xff", "\xff"},  // not UTF-8: the byte as sent
  };
  for (const Case& test : cases) {
    const DecodedKey decoded = DecodeKey(test.bytes, false);
    EXPECT_EQ(decoded.key, test.key) << ::testing::PrintToString(test.bytes);
    EXPECT_EQ(decoded.length, test.bytes.size()) << ::testing::PrintToString(test.bytes);
  }
}

// Keys that are a prefix of a longer key wait for more bytes; once no more
// come, a lone ESC is ESC and a broken sequence is dropped whole.
TEST(DecodeKeyTest, LoneEscapeAndUnfinishedKeys) {
  struct Case {
    std::string bytes;
    std::string keyWhenComplete;
  } cases[] = {
      {"\x1b", "\x1b"}, {"\x1b[", ""},  {"\x1b[1;5", ""},
      {"\x1bO", ""},    {"\x1b[[", ""}, {"\xe2\x95", "\xe2"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DecodeKey(test.bytes, false).length, 0u) << ::testing::PrintToString(test.bytes);
    const DecodedKey decoded = DecodeKey(test.bytes, true);
    EXPECT_EQ(decoded.key, test.keyWhenComplete) << ::testing::PrintToString(test.bytes);
    EXPECT_EQ(decoded.length, test.keyWhenComplete.empty() ? test.bytes.size() : 1u);
  }
  EXPECT_EQ(DecodeKey("", true).length, 0u);
}

// Unknown sequences are swallowed whole and never leak into a line; what
// follows them is the next key.
TEST(DecodeKeyTest, UnknownSequencesAreSwallowedWhole) {
  struct Case {
    std::string bytes;
    std::size_t length;  // the unknown sequence's bytes
  } cases[] = {
      {"\x1b[99~x", 5},
      {"\x1b[?1;2cx", 7},
      {"\x1b[200~x", 6},
      {"\x1b[1 qx", 5},
      {"\x1bOxx", 3},
      {"\x1b[[Zx", 4},
      {"\x1b[12\rx", 4},     // a control byte ends it
      {"\xe2\x82\xacx", 3},  // the euro sign: no code page 437 byte
      {"\xe2\x98\xbax", 3},  // the glyph of byte 1: never a control key
      {"\x1b[" + std::string(40, '1') + "x", 43},
  };
  for (const Case& test : cases) {
    const DecodedKey decoded = DecodeKey(test.bytes, false);
    EXPECT_EQ(decoded.key, "") << ::testing::PrintToString(test.bytes);
    EXPECT_EQ(decoded.length, test.length) << ::testing::PrintToString(test.bytes);
  }
  // A sequence longer than any key is not awaited to its end.
  EXPECT_EQ(DecodeKey("\x1b[" + std::string(40, '1'), false).length, 42u);
  // A broken UTF-8 character: its first byte as sent, then the next key.
  EXPECT_EQ(DecodeKey("\xe9x", false).key, "\xe9");
  EXPECT_EQ(DecodeKey("\xe9x", false).length, 1u);
  // ESC before a key that starts no sequence, even in the same read: ESC,
  // then that key (the ESC of a quick typist is never lost; Alt+letter
  // sent as ESC and the letter comes as these two keys).
  for (std::string bytes : {"\x1bx", "\x1b\x46", "\x1b ", "\x1b\x1b[A", "\x1b\r"}) {  // \x46: F
    EXPECT_EQ(DecodeKey(bytes, false).key, "\x1b") << ::testing::PrintToString(bytes);
    EXPECT_EQ(DecodeKey(bytes, false).length, 1u) << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace faprobe
