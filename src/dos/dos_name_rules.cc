#include "dos/dos_name_rules.h"

#include <algorithm>

#include "base/ascii_text.h"

namespace faprobe {

namespace {

// The bytes no name may hold: below 0x20, the double quote and +,:;<=>[]|
constexpr std::array<bool, 256> kForbidden = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < 0x20; ++c) {
    table[c] = true;
  }
  for (const char c : std::string_view("\"+,:;<=>[]|")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

struct NameParts {
  std::string_view base;
  std::string_view extension;
  bool hasDot;
};

// Splits at the first dot; names that reach here hold at most one.
NameParts SplitName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return {name, {}, false};
  }
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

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

NameVerdict CheckDosName(std::string_view name) {
  bool wildcard = false;
  int dots = 0;
  for (const char c : name) {
    if (kForbidden[static_cast<unsigned char>(c)]) {
      return NameVerdict::kBad;
    }
    if (c == '.') {
      ++dots;
    } else if (c == '?' || c == '*') {
      wildcard = true;
    }
  }
  if (dots > 1 || DropTrailingBlanks(SplitName(name).base).empty()) {
    return NameVerdict::kBad;
  }
  return wildcard ? NameVerdict::kWildcard : NameVerdict::kGood;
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
  const std::size_t start = out.size();
  AppendMatchName(name, out);
  std::transform(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                 out.begin() + static_cast<std::ptrdiff_t>(start),
                 [](char c) { return AsciiUpper(c); });
}

bool MatchesWildcard(std::string_view pattern, std::string_view entry) {
  const NameParts wanted = SplitName(pattern);
  const std::size_t dot = entry.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? entry : entry.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : entry.substr(dot + 1);
  return MatchesWildcardPart(wanted.base, base) && MatchesWildcardPart(wanted.extension, extension);
}

std::size_t ReportedDosName(std::string_view entry, std::array<char, 12>& out) {
  out.fill(' ');
  const std::size_t count = std::min(entry.size(), out.size());
  std::transform(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(count), out.begin(),
                 [](char c) { return AsciiUpper(c); });
  return count;
}

}  // namespace faprobe
