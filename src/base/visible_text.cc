#include "base/visible_text.h"

#include <cstdint>
#include <cstring>

#include "base/ascii_text.h"
#include "base/byte_scan.h"
#include "base/cp437.h"
#include "base/utf8.h"

namespace faprobe {

namespace {

bool IsPrintableAscii(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

// The length of the run at the start of `bytes` that shows as it is:
// printable ASCII, and with `backslashEscaped` no backslash. Eight bytes at
// a time while a whole word is such a run, then byte by byte.
std::size_t PlainRun(std::string_view bytes, bool backslashEscaped = false) {
  using namespace byte_scan;
  std::size_t end = 0;
  for (; end + sizeof(uint64_t) <= bytes.size(); end += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + end, sizeof word);
    if ((BytesNotPrintable(word) | (backslashEscaped ? BytesEqual(word, '\\') : 0)) != 0) break;
  }
  while (end < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[end]);
    if (!IsPrintableAscii(byte) || (backslashEscaped && byte == '\\')) break;
    ++end;
  }
  return end;
}

// Appends the runs of `bytes` that show as they are as blocks, and hands
// each other byte to `other`, which appends its form and gives how many
// bytes it took.
template <typename Other>
void AppendVisible(std::string_view bytes, bool backslashEscaped, std::string& out, Other other) {
  while (!bytes.empty()) {
    const std::size_t plain = PlainRun(bytes, backslashEscaped);
    out.append(bytes.data(), plain);
    bytes.remove_prefix(plain);
    if (bytes.empty()) return;
    bytes.remove_prefix(other(bytes));
  }
}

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
  AppendVisible(bytes, doubleBackslash, out, [&out](std::string_view rest) -> std::size_t {
    const auto byte = static_cast<uint8_t>(rest[0]);
    if (byte == '\\') {
      out += "\\\\";
      return 1;
    }
    const std::size_t sequence = byte < 0x80 ? 0 : SequenceLength(rest);
    if (sequence == 0) {
      AppendHexEscape(byte, out);
      return 1;
    }
    out.append(rest.substr(0, sequence));
    return sequence;
  });
}

}  // namespace

bool VisibleAsItIs(std::string_view bytes) {
  using namespace byte_scan;
  return HoldsNone(bytes, BytesNotPrintable, [](uint8_t byte) { return !IsPrintableAscii(byte); });
}

std::size_t VisibleAsItIsRun(std::string_view bytes) { return PlainRun(bytes); }

bool VisibleAsItIsAsName(std::string_view bytes) {
  using namespace byte_scan;
  return HoldsNone(
      bytes, [](uint64_t word) { return BytesNotPrintable(word) | BytesEqual(word, '\\'); },
      [](uint8_t byte) { return !IsPrintableAscii(byte) || byte == '\\'; });
}

void AppendVisibleCp437Byte(uint8_t byte, std::string& out) {
  if (IsPrintableAscii(byte)) {
    out += static_cast<char>(byte);
  } else if (byte < 0x80) {
    AppendHexEscape(byte, out);  // a control byte
  } else {
    out += Cp437Glyph(byte);
  }
}

void AppendVisibleCp437(std::string_view cp437, std::string& out) {
  AppendVisible(cp437, false, out, [&out](std::string_view rest) -> std::size_t {
    AppendVisibleCp437Byte(static_cast<uint8_t>(rest[0]), out);
    return 1;
  });
}

std::string VisibleCp437(std::string_view cp437) {
  std::string out;
  AppendVisibleCp437(cp437, out);
  return out;
}

void AppendVisibleAscii(std::string_view bytes, std::string& out) {
  AppendVisible(bytes, false, out, [&out](std::string_view rest) -> std::size_t {
    AppendHexEscape(static_cast<uint8_t>(rest[0]), out);
    return 1;
  });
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

}  // namespace faprobe
