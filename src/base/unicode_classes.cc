/*
 * Tells whether a character is in a table of ranges by binary search, which needs the ranges
 * sorted and apart.
 */
#include "base/unicode_classes.h"

#include <algorithm>
#include <iterator>

#include "base/unicode_classes_table.h"

namespace faprobe {

namespace {

template <std::size_t N>
bool InRanges(const CodePointRange (&ranges)[N], char32_t c) {
  // The first range that does not end before `c`.
  const CodePointRange* range =
      std::lower_bound(std::begin(ranges), std::end(ranges), c,
                       [](const CodePointRange& r, char32_t code) { return r.last < code; });
  // A `c` in a gap finds the next range, which starts above it.
  return range != std::end(ranges) && range->first <= c;
}

}  // namespace

bool SeparatesWords(char32_t c) { return InRanges(kWordSeparatorRanges, c); }

bool IsDash(char32_t c) { return InRanges(kDashRanges, c); }

}  // namespace faprobe
