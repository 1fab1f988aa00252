#include "dos/dos_name_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace faprobe {
namespace {

TEST(DosNameRulesTest, NameFaultsMakeANameBad) {
  struct Case {
    std::string name;
    NameFault fault;
    NameVerdict verdict;
  };
  const Case cases[] = {
      {"README.TXT", NameFault::kNone, NameVerdict::kGood},
      {"A B.ZIP", NameFault::kNone, NameVerdict::kGood},
      {"*.ZIP", NameFault::kNone, NameVerdict::kWildcard},
      {"A,B.ZIP", NameFault::kForbiddenByte, NameVerdict::kBad},
      {"TAB\t.ZIP", NameFault::kForbiddenByte, NameVerdict::kBad},
      {"A.TAR.GZ", NameFault::kSeveralDots, NameVerdict::kBad},
      {"  .ZIP", NameFault::kNoBase, NameVerdict::kBad},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNameFault(c.name), c.fault) << c.name;
    EXPECT_EQ(CheckDosName(c.name), c.verdict) << c.name;
  }
}

// A host entry that no record's 12-byte name can reach, and why: the
// record's name is trimmed, matched in its match form, may be the code
// page 437 form of a UTF-8 name, and never finds a dot-name.
TEST(DosNameRulesTest, WhyNoRecordNamesAnEntry) {
  struct Case {
    std::string entry;
    UnnameableReason reason;
  };
  const Case cases[] = {
      {"TOOL.ZIP", UnnameableReason::kNone},
      {"tool.zip", UnnameableReason::kNone},
      {"LONGNAME.TXT", UnnameableReason::kNone},              // 12 bytes
      {"NAME WITH IT", UnnameableReason::kNone},              // a blank inside, 12 bytes
      {"R\xC3\xA9sum\xC3\xA9.txt", UnnameableReason::kNone},  // 12 bytes, 10 in code page 437
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.ZIP", UnnameableReason::kNone},  // 9 in cp437
      {"A?.ZIP", UnnameableReason::kNone},  // a record's wildcard can find it
      {"LONGNAME1.TXT", UnnameableReason::kTooLong},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC.TXT", UnnameableReason::kTooLong},  // no cp437 form
      {".hidden", UnnameableReason::kHidden},
      {".A", UnnameableReason::kHidden},
      {"A\\B", UnnameableReason::kSeparator},
      {"A,B.ZIP", UnnameableReason::kBadName},
      {"A.B.C", UnnameableReason::kBadName},
      {" A.ZIP", UnnameableReason::kBlankOrDot},
      {"A .ZIP", UnnameableReason::kBlankOrDot},
      {"A.ZIP ", UnnameableReason::kBlankOrDot},
      {"A.", UnnameableReason::kBlankOrDot},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhyNoRecordNames(c.entry, 12), c.reason) << c.entry;
  }
}

// The one pass that judges a path's last name and makes its match name
// gives what the rules at length give, for names with and without blanks,
// dots, wildcards and forbidden bytes anywhere; a bad name leaves the
// match name as it was.
TEST(DosNameRulesTest, OnePassVerdictAndMatchNameAreTheRulesAtLength) {
  const std::string names[] = {
      "README.TXT",
      "README",
      "README.",
      "R.T",
      ".ZIP",
      ".",
      "A..B",
      "A.B.C",
      "*.ZIP",
      "FL??01.EXE",
      "A.*",
      "?",
      "*",
      "A B.ZIP",
      "MAIN    .dat",
      "MAIN.   ",
      " A.B",
      "A .B ",
      "  .ZIP",
      "A,B.ZIP",
      "A\x01"
      "B",
      "\x7F.ABC",
      "A+",
      "[X].Y",
      "TAB\t.ZIP",
      "\x82\xC1.ZIP",
      "LONGERTHANEIGHT.NAME",
      "x",
  };
  for (const std::string& name : names) {
    std::string matchName = "before";
    const NameVerdict verdict = CheckDosNameForMatch(name, matchName);
    EXPECT_EQ(verdict, CheckDosName(name)) << name;
    std::string expected = "before";
    if (verdict != NameVerdict::kBad) {
      expected.clear();
      AppendMatchName(name, expected);
    }
    EXPECT_EQ(matchName, expected) << name;
  }
}

}  // namespace
}  // namespace faprobe
