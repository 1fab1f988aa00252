// Reads UTF-8 one character at a time, telling well-formed sequences from
// bytes that are none: no overlong form, no surrogate, nothing above
// U+10FFFF, no lead byte without its continuation bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace faprobe {

struct Utf8Character {
  char32_t code = 0;        // the character, when wellFormed
  std::size_t length = 1;   // bytes taken: the sequence, or the one byte that starts none
  bool wellFormed = false;  // whether the bytes taken are a character
};

// The character at the start of `bytes`, which is not empty.
Utf8Character DecodeUtf8(std::string_view bytes);

}  // namespace faprobe
