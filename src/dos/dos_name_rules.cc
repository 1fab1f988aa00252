#include "dos/dos_name_rules.h"

#include <algorithm>
#include <cstdint>

#include "base/ascii_text.h"
#include "base/cp437.h"

namespace faprobe {

namespace {

// What a byte of a name is to the name rules: the bytes no name may hold
// (below 0x20, the double quote and +,:;<=>[]|), the dot, the wildcards,
// the blank, and every other byte. One pass over the name with this table
// judges it.
// Each class is a bit of its own, so that a pass can gather the classes a
// name holds.
enum ByteClass : uint8_t {
  kPlainByte = 0,
  kForbiddenByte = 1,
  kDotByte = 2,
  kWildcardByte = 4,
  kBlankByte = 8,
};

constexpr std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> table{};
  for (std::size_t c = 0; c < 0x20; ++c) {
    table[c] = kForbiddenByte;
  }
  for (const char c : std::string_view("\"+,:;<=>[]|")) {
    table[static_cast<unsigned char>(c)] = kForbiddenByte;
  }
  table['.'] = kDotByte;
  table['?'] = kWildcardByte;
  table['*'] = kWildcardByte;
  table[' '] = kBlankByte;
  return table;
}();

// The fault of `name`, and whether it holds a wildcard, in one pass: the
// base (what comes before the first dot) needs a byte that is no blank.
NameFault ScanName(std::string_view name, bool& wildcard) {
  int dots = 0;
  bool baseHasByte = false;
  wildcard = false;
  for (const char c : name) {
    switch (kByteClass[static_cast<unsigned char>(c)]) {
      case kForbiddenByte:
        return NameFault::kForbiddenByte;
      case kDotByte:
        ++dots;
        break;
      case kWildcardByte:
        wildcard = true;
        baseHasByte = baseHasByte || dots == 0;
        break;
      case kBlankByte:
        break;
      default:
        baseHasByte = baseHasByte || dots == 0;
        break;
    }
  }
  if (dots > 1) {
    return NameFault::kSeveralDots;
  }
  return baseHasByte ? NameFault::kNone : NameFault::kNoBase;
}

struct NameParts {
  std::string_view base;
  std::string_view extension;
};

// Splits at the first dot; names that reach here hold at most one.
NameParts SplitName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Compares one part from left to right. "A?" matches "A" and "AB" but not "ABC", because a "?" at
// the end of the part uses up nothing and characters left over fail the match. Whatever follows a
// "*" in the pattern is not looked at.
bool MatchesWildcardPart(std::string_view pattern, std::string_view part) {
  std::size_t at = 0;
  for (const char c : pattern) {
    if (c == '*') {
      return true;
    }
    if (c == '?') {
      if (at < part.size()) {
        ++at;
      }
      continue;
    }
    if (at >= part.size() || AsciiLower(c) != AsciiLower(part[at])) {
      return false;
    }
    ++at;
  }
  return at == part.size();
}

}  // namespace

NameFault FindNameFault(std::string_view name) {
  bool wildcard = false;
  return ScanName(name, wildcard);
}

NameVerdict CheckDosName(std::string_view name) {
  bool wildcard = false;
  if (ScanName(name, wildcard) != NameFault::kNone) {
    return NameVerdict::kBad;
  }
  return wildcard ? NameVerdict::kWildcard : NameVerdict::kGood;
}

NameVerdict CheckDosNameForMatch(std::string_view name, std::string& matchName) {
  uint8_t classes = 0;
  std::size_t dots = 0;
  for (const char c : name) {
    const uint8_t byteClass = kByteClass[static_cast<unsigned char>(c)];
    classes |= byteClass;
    dots += byteClass == kDotByte ? 1 : 0;
  }
  if ((classes & kForbiddenByte) != 0) {
    return NameVerdict::kBad;
  }
  if ((classes & kBlankByte) != 0) {
    // Blanks that may not count: the rules at length.
    const NameVerdict verdict = CheckDosName(name);
    if (verdict != NameVerdict::kBad) {
      matchName.clear();
      AppendMatchName(name, matchName);
    }
    return verdict;
  }
  // No blank: the base has a byte unless the name starts with its dot, and
  // the match name is the name, less a dot with nothing after it.
  if (dots > 1 || name.empty() || name.front() == '.') {
    return NameVerdict::kBad;
  }
  matchName.assign(name.substr(0, name.size() - (name.back() == '.' ? 1 : 0)));
  return (classes & kWildcardByte) != 0 ? NameVerdict::kWildcard : NameVerdict::kGood;
}

UnnameableReason WhyNoRecordNames(std::string_view entry, std::size_t nameWidth) {
  // Tested first, since ".A" would otherwise be reported as a bad name for its empty base.
  if (entry.starts_with('.')) {
    return UnnameableReason::kHidden;
  }
  if (entry.find('\\') != std::string_view::npos) {
    return UnnameableReason::kSeparator;
  }
  if (FindNameFault(entry) != NameFault::kNone) {
    return UnnameableReason::kBadName;
  }
  std::string matched;
  AppendMatchName(entry, matched);
  // The match form keeps blanks at the start, so those need their own test. "A." becomes "A" there
  // and differs from the entry.
  if (entry.starts_with(' ') || matched != entry) {
    return UnnameableReason::kBlankOrDot;
  }
  if (entry.size() > nameWidth) {
    // A record's name in code page 437 reaches the entry that spells it in
    // UTF-8, which takes more bytes.
    std::string cp437;
    if (!Utf8AsCp437(entry, cp437) || cp437.size() > nameWidth) {
      return UnnameableReason::kTooLong;
    }
  }
  return UnnameableReason::kNone;
}

void AppendMatchName(std::string_view name, std::string& out) {
  const NameParts parts = SplitName(name);
  out.append(DropTrailingBlanks(parts.base));
  const std::string_view extension = DropTrailingBlanks(parts.extension);
  if (!extension.empty()) {
    out.push_back('.');
    out.append(extension);
  }
}

void AppendCreateName(std::string_view name, std::string& out) {
  // Only the appended part is put in upper case; a host directory already in `out` must keep its
  // spelling.
  const std::size_t start = out.size();
  AppendMatchName(name, out);
  std::transform(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                 out.begin() + static_cast<std::ptrdiff_t>(start),
                 [](char c) { return AsciiUpper(c); });
}

bool MatchesWildcard(std::string_view pattern, std::string_view entry) {
  const NameParts wanted = SplitName(pattern);
  // Host entries may hold several dots, unlike patterns: "A.TAR.GZ" splits into "A.TAR" and "GZ",
  // so "*.GZ" finds it.
  const std::size_t dot = entry.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? entry : entry.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : entry.substr(dot + 1);
  // Both parts must match, so "*" alone does not find "A.TXT", while "*.*" also finds "README",
  // whose extension is empty.
  return MatchesWildcardPart(wanted.base, base) && MatchesWildcardPart(wanted.extension, extension);
}

std::size_t ReportedDosName(std::string_view entry, std::array<char, 12>& out) {
  out.fill(' ');
  // Longer entries are cut: "LONGNAME1.TXT" is reported as "LONGNAME1.TX" with a count of 12.
  const std::size_t count = std::min(entry.size(), out.size());
  std::transform(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(count), out.begin(),
                 [](char c) { return AsciiUpper(c); });
  return count;
}

}  // namespace faprobe
