// Names and texts between the program's bytes and the system's wide
// characters (UTF-16), for the Windows back ends alone.
//
// The program holds a host name in UTF-8, as it holds one on Linux, and a
// name of the board in code page 437, as the board's records hold it; a
// host path may join both (a directory the system listed, a name a record
// gave). Every wide call of the system takes its names through these two.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

// The program's bytes as wide characters: each well-formed UTF-8 sequence
// as its character, every other byte as its code page 437 character, so a
// board's "CAF\x82.ZIP" is "CAFé.ZIP" and a listed "Caf\xC3\xA9.zip" is
// "Café.zip". A name that NarrowText gave comes back as the system spelt
// it, a surrogate that pairs with none too.
std::wstring WideText(std::string_view text);

// The system's wide characters as UTF-8. A surrogate that pairs with none
// is written as UTF-8 would write its number, three bytes that no reader of
// UTF-8 takes for a character.
std::string NarrowText(std::wstring_view text);

}  // namespace faprobe
