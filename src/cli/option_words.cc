#include "cli/option_words.h"

#include "base/ascii_text.h"
#include "base/unicode_classes.h"
#include "base/utf8.h"

namespace faprobe {

namespace {

// The length of the dash at the start of `text`, 0 when it starts with
// none; `other` is set when the dash is not "-".
std::size_t DashAt(std::string_view text, bool& other) {
  if (text.empty()) return 0;
  const Utf8Character character = DecodeUtf8(text);
  if (!character.wellFormed || !IsDash(character.code)) return 0;
  if (character.code != U'-') other = true;
  return character.length;
}

// The length of the run of dashes at the start of `word`.
std::size_t LeadingDashes(std::string_view word, bool& other) {
  std::size_t at = 0;
  while (const std::size_t dash = DashAt(word.substr(at), other)) at += dash;
  return at;
}

bool LooksLikeOption(std::string_view word) {
  bool other = false;
  const std::size_t at = LeadingDashes(word, other);
  return at > 0 && at < word.size() && IsAsciiLetter(word[at]);
}

// The length of the separator at the start of `text`: a character of
// Zs, Zl, Zp, Cc or Cf, or one byte that starts no well-formed character;
// 0 when `text` starts with a character of a word.
std::size_t SeparatorAt(std::string_view text) {
  const Utf8Character character = DecodeUtf8(text);
  if (!character.wellFormed || SeparatesWords(character.code)) return character.length;
  return 0;
}

}  // namespace

std::string_view OptionLikeWord(std::string_view argument) {
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < argument.size()) {
    const std::size_t separator = SeparatorAt(argument.substr(at));
    if (separator == 0) {
      at += DecodeUtf8(argument.substr(at)).length;
      continue;
    }
    const std::string_view word = argument.substr(start, at - start);
    if (LooksLikeOption(word)) return word;
    at += separator;
    start = at;
  }
  const std::string_view last = argument.substr(start);
  return LooksLikeOption(last) ? last : std::string_view{};
}

std::string WithPlainDashes(std::string_view word) {
  std::string plain;
  while (!word.empty()) {
    bool other = false;
    const std::size_t dash = DashAt(word, other);
    plain += dash > 0 ? '-' : word.front();
    word.remove_prefix(dash > 0 ? dash : 1);
  }
  return plain;
}

bool BeginsWithOtherDash(std::string_view word) {
  bool other = false;
  LeadingDashes(word, other);
  return other;
}

}  // namespace faprobe
