/*
 * Compares the box with literal bytes, tries the centring on odd, empty and too long cases, and
 * compares the banner with its literal text.
 */
#include "texts/title_box.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "texts/banner.h"

namespace faprobe {
namespace {

TEST(TitleBoxTest, SixFramedLinesOf79Characters) {
  const auto lines = TitleBoxLines();
  // The size counts bytes: 77 inside and one frame byte at each end.
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 79u) << line;

  EXPECT_EQ(lines[0], "\xC9" + std::string(77, '\xCD') + "\xBB");
  // The title has 15 characters, so 62 blanks remain, 31 a side; a version text of another length
  // changes these numbers.
  EXPECT_EQ(lines[1],
            "\xBA" + std::string(31, ' ') + "FAPROBE  v6.10b" + std::string(31, ' ') + "\xBA");
  EXPECT_EQ(lines[3], "\xBA" + std::string(77, ' ') + "\xBA");
  EXPECT_EQ(lines[5], "\xC8" + std::string(77, '\xCD') + "\xBC");
  for (const std::size_t i : {1u, 2u, 3u, 4u}) {
    EXPECT_EQ(lines[i].front(), '\xBA');
    EXPECT_EQ(lines[i].back(), '\xBA');
  }
  // The notice and the address stand centred among blanks.
  EXPECT_EQ(lines[2], "\xBA" + std::string(18, ' ') + std::string(kTitleBoxNotice) +
                          std::string(18, ' ') + "\xBA");
  // The address has 43 characters, which leaves 34 blanks, 17 a side.
  EXPECT_EQ(lines[4], "\xBA" + std::string(17, ' ') + std::string(kTitleBoxAddress) +
                          std::string(17, ' ') + "\xBA");
}

TEST(TitleBoxTest, CentringPutsTheOddBlankRightAndCutsALongText) {
  EXPECT_EQ(CentredAmongBlanks("ab", 5), " ab  ");
  EXPECT_EQ(CentredAmongBlanks("abc", 5), " abc ");
  // An empty text is no special case: 1 blank goes left and the append fills the other 2.
  EXPECT_EQ(CentredAmongBlanks("", 3), "   ");
  EXPECT_EQ(CentredAmongBlanks("abcdef", 4), "abcd");
}

TEST(BannerTest, SixLinesAsTheBoardShowsThem) {
  const std::array<std::string, 6> expected{
      "        FAPROBE v6.10b  June 28, 1993",   // 37 characters
      "       (c) 2026 the FAPROBE developers",  // 7 blanks, then the notice: 38
      "",
      "     This version works with ZORV  v6.10",  // 40
      "",
      "",
  };
  EXPECT_EQ(BannerLines(), expected);
}

}  // namespace
}  // namespace faprobe
