#include "dos/host_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace faprobe {
namespace {

DirectoryIndex IndexOfNames(std::vector<std::string> names) {
  DirectoryIndex index;
  std::sort(names.begin(), names.end());
  index.names = std::move(names);
  IndexFoldedNames(index);
  return index;
}

// A name matches the entries that differ from it in the letter case of A
// to Z only, wherever in the name the letter stands and however long the
// name is; the bytes next to the letters ('@', '[', '`', '{') and the
// bytes above 127 whose low seven bits are letters (0xC1, 0xE1) never fold.
TEST(HostDirectoryTest, NamesMatchInAnotherLetterCaseOnlyByTheirLetters) {
  for (std::size_t length = 1; length <= 19; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string lower(length, 'k');
      lower[at] = 'a';
      std::string upper = lower;
      upper[at] = 'A';
      const DirectoryIndex index = IndexOfNames({upper});
      const std::string* entry = MatchEntry(index, lower);
      ASSERT_NE(entry, nullptr) << lower;
      EXPECT_EQ(*entry, upper);
      for (const auto& [held, looked] : {std::pair{'@', '`'}, std::pair{'[', '{'},
                                         std::pair{'\xC1', '\xE1'}, std::pair{'Z', 'y'}}) {
        std::string heldName = lower;
        heldName[at] = held;
        std::string lookedName = lower;
        lookedName[at] = looked;
        EXPECT_EQ(MatchEntry(IndexOfNames({heldName}), lookedName), nullptr)
            << length << " " << at << " " << int(static_cast<unsigned char>(held));
      }
    }
  }
}

// Of several spellings that fold the same, the exact one is taken; another
// spelling finds the first in byte order; a name of another length never
// matches.
TEST(HostDirectoryTest, TheExactSpellingWinsAmongThoseThatFoldTheSame) {
  const DirectoryIndex index =
      IndexOfNames({"readme.txt", "ReadMe.TXT", "README.TXT", "README.TXT2", "other"});
  for (const std::string name : {"readme.txt", "ReadMe.TXT", "README.TXT"}) {
    const std::string* entry = MatchEntry(index, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(*entry, name);
  }
  const std::string* entry = MatchEntry(index, "rEADME.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(*entry, "README.TXT");
  EXPECT_EQ(MatchEntry(index, "README.TX"), nullptr);
  const std::string* other = MatchEntry(index, "OTHER");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(*other, "other");
}

}  // namespace
}  // namespace faprobe
