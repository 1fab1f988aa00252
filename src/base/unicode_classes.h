// The classes of Unicode characters that the check of the program's
// arguments reads: the characters that separate words (general categories
// Zs, Zl, Zp, Cc and Cf: blanks of every width, line and paragraph
// separators, control characters and invisible format characters such as
// the zero-width space and the byte order mark) and the dashes (category
// Pd, and the minus and hyphen signs that the database files elsewhere).
// The ranges come from the Unicode Character Database, through
// unicode_classes_table.py.
#pragma once

namespace faprobe {

struct CodePointRange {
  char32_t first;
  char32_t last;  // inclusive
};

// Whether `c` is of category Zs, Zl, Zp, Cc or Cf.
bool SeparatesWords(char32_t c);

// Whether `c` is a dash: "-", any other of category Pd (hyphen, en and em
// dash, two-em dash, fullwidth hyphen-minus, ...), or one of U+2212 minus
// sign, U+2043 hyphen bullet, U+207B superscript minus, U+208B subscript
// minus, U+2796 heavy minus sign and U+02D7 modifier letter minus sign.
bool IsDash(char32_t c);

}  // namespace faprobe
