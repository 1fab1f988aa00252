// UTF-8 one character at a time: reading it, telling well-formed sequences
// from bytes that are none (no overlong form, no surrogate, nothing above
// U+10FFFF, no lead byte without its continuation bytes), and writing it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace faprobe {

struct Utf8Character {
  char32_t code = 0;        // the character, when wellFormed
  std::size_t length = 1;   // bytes taken: the sequence, or the one byte that starts none
  bool wellFormed = false;  // whether the bytes taken are a character
};

// Whether the number of a surrogate (U+D800 to U+DFFF), written as UTF-8
// writes any other number, counts as a character: not in UTF-8 itself, but
// in the form a host's UTF-16 name takes when one of its surrogates pairs
// with none, so that such a name comes back to its UTF-16 whole.
enum class Utf8Surrogates { kRefused, kTaken };

// The character at the start of `bytes`, which is not empty.
Utf8Character DecodeUtf8(std::string_view bytes,
                         Utf8Surrogates surrogates = Utf8Surrogates::kRefused);

// Appends `code` (up to U+10FFFF) in UTF-8, a surrogate's number as any
// other number.
void AppendUtf8(char32_t code, std::string& out);

}  // namespace faprobe
