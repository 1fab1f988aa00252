// The keys of a terminal as the PC keyboard gives them: bytes in, one key
// out. Pure, so every sequence can be checked without a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace faprobe {

struct DecodedKey {
  // The key: one character, or NUL and a scan code; "" for a sequence that
  // is swallowed (an unknown escape sequence, a character with no code
  // page 437 form).
  std::string key;
  // Bytes taken from the start of the input; 0 when the input is empty or
  // may be the start of a longer key and more bytes are to be awaited.
  std::size_t length = 0;
};

// Decodes the first key of `bytes`. With `complete` false, an ESC or a
// UTF-8 character that may go on takes nothing (length 0); with `complete`
// true (no further byte came in time) the bytes there are all there is: a
// lone ESC is the key 27, a broken sequence is swallowed.
DecodedKey DecodeKey(std::string_view bytes, bool complete);

}  // namespace faprobe
