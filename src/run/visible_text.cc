#include "run/visible_text.h"

#include <cstdint>
#include <cstring>

#include "base/ascii_text.h"
#include "base/cp437.h"
#include "host/path_form.h"

namespace faprobe {

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `bytes`
// (no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t SequenceLength(std::string_view bytes) {
  // Reads the first byte without a check, so `bytes` must not be empty.
  const auto lead = static_cast<uint8_t>(bytes[0]);
  std::size_t length = 0;
  uint32_t low = 0;
  uint32_t value = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only values past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    low = 0x80;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = 0x800;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = 0x10000;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[i]);
    if (!IsContinuation(next)) return 0;
    // For E2 95 94 the value goes 0x2, 0x95, 0x2554.
    value = (value << 6) | (next & 0x3Fu);
  }
  // E0 80 AF would decode to 0x2F, below the 0x800 that needs three bytes, and is refused as
  // overlong.
  if (value < low || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  if (value >= 0x80 && value <= 0x9F) return 0;  // C1 controls count as not showable
  return length;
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
