#include "texts/visible_text.h"

#include <cstdint>
#include <cstring>

#include "base/ascii_text.h"
#include "base/cp437.h"
#include "base/utf8.h"
#include "host/path_form.h"

namespace faprobe {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or
// 0 for none and for a C1 control, which is not showable.
std::size_t SequenceLength(std::string_view bytes) {
  const Utf8Character character = DecodeUtf8(bytes);
  if (!character.wellFormed) return 0;
  if (character.code >= 0x80 && character.code <= 0x9F) return 0;
  return character.length;
}

// The host's bytes made visible; `doubleBackslash`: a backslash is written
// twice.
void AppendVisibleHost(std::string_view bytes, bool doubleBackslash, std::string& out) {
  while (!bytes.empty()) {
    const auto byte = static_cast<uint8_t>(bytes[0]);
    std::size_t take = 1;
    if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(byte, out);
    } else if (byte == '\\' && doubleBackslash) {
      out += "\\\\";
    } else if (byte < 0x80) {
      out += bytes[0];
    } else if ((take = SequenceLength(bytes)) > 0) {
      out.append(bytes.substr(0, take));
    } else {
      take = 1;
      AppendHexEscape(byte, out);
    }
    bytes.remove_prefix(take);
  }
}

}  // namespace

void AppendVisibleCp437(std::string_view cp437, std::string& out) {
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(byte, out);
    } else if (byte < 0x80) {
      out += c;
    } else {
      out += Cp437Glyph(byte);
    }
  }
}

std::string VisibleCp437(std::string_view cp437) {
  std::string out;
  AppendVisibleCp437(cp437, out);
  return out;
}

void AppendVisibleHostText(std::string_view bytes, std::string& out) {
  AppendVisibleHost(bytes, false, out);
}

bool AppendVisibleHostName(std::string_view bytes, std::string& out) {
  const std::size_t before = out.size();
  AppendVisibleHost(bytes, true, out);
  // Every escape is longer than what it stands for.
  return out.size() - before != bytes.size();
}

std::string VisibleHostText(std::string_view bytes) {
  std::string out;
  AppendVisibleHostText(bytes, out);
  return out;
}

void AppendVisibleHostPath(std::string_view path, std::string& out) {
  AppendVisibleHostText(ShownPath(path), out);
}

std::string VisibleHostPath(std::string_view path) {
  std::string out;
  AppendVisibleHostPath(path, out);
  return out;
}

std::string_view DropTrailingBlanksAndNuls(std::string_view field) {
  // Eight at a time while every byte is a blank or a NUL: no bit but 0x20
  // set in any of them.
  constexpr uint64_t kNotBlankBits = ~(~uint64_t{0} / 255 * 0x20);
  while (field.size() >= sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, field.data() + field.size() - sizeof word, sizeof word);
    if ((word & kNotBlankBits) != 0) break;
    field.remove_suffix(sizeof word);
  }
  while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) field.remove_suffix(1);
  return field;
}

}  // namespace faprobe
