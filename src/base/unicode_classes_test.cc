#include "base/unicode_classes.h"

#include <gtest/gtest.h>

#include <iterator>

#include "base/unicode_classes_table.h"

namespace faprobe {
namespace {

// A lookup by binary search needs each table sorted, its ranges apart.
template <std::size_t N>
void ExpectSortedAndApart(const CodePointRange (&ranges)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << i;
    if (i > 0) {
      EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1) << i;
    }
  }
}

TEST(UnicodeClassesTest, TablesAreSortedAndTheirRangesApart) {
  ExpectSortedAndApart(kWordSeparatorRanges);
  ExpectSortedAndApart(kDashRanges);
}

TEST(UnicodeClassesTest, SeparatorsAndDashesAreThoseOfTheDatabase) {
  // Zs, Zl, Zp, Cc and Cf, at the ends of their ranges too.
  for (const char32_t c :
       {U'\0',     U'\t',     U' ',      U'\x7F',   U'\x85',    U'\x9F',    U'\xA0',   U'\xAD',
        U'\x1680', U'\x180E', U'\x2000', U'\x200B', U'\x200F',  U'\x2028',  U'\x2029', U'\x202F',
        U'\x2060', U'\x3000', U'\xFEFF', U'\xFFFB', U'\x1D173', U'\xE0001', U'\xE007F'}) {
    EXPECT_TRUE(SeparatesWords(c)) << static_cast<uint32_t>(c);
  }
  for (const char32_t c : {U'!', U'-', U'A', U'\xE9', U'\x2014', U'\xFFFD', U'\x10FFFF'}) {
    EXPECT_FALSE(SeparatesWords(c)) << static_cast<uint32_t>(c);
  }
  // Pd, and the minus and hyphen signs of other categories.
  for (const char32_t c : {U'-', U'\x58A', U'\x2010', U'\x2012', U'\x2014', U'\x2015', U'\x2E3A',
                           U'\x2E3B', U'\x301C', U'\xFE58', U'\xFF0D', U'\x10EAD', U'\x2212',
                           U'\x2043', U'\x207B', U'\x208B', U'\x2796', U'\x2D7'}) {
    EXPECT_TRUE(IsDash(c)) << static_cast<uint32_t>(c);
  }
  for (const char32_t c : {U'_', U'~', U'\xAD', U'\x2053', U'\x2016', U'\x2E3C', U'\xFF0E'}) {
    EXPECT_FALSE(IsDash(c)) << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace faprobe
