#include "console/redirected_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/error.h"
#include "console/log_text.h"
#include "host/host_error.h"
#include "host/signals.h"
#include "terminal/standard_streams.h"

namespace faprobe {

namespace {

constexpr int kTabWidth = 8;

void Append(RedirectedOutput& out, uint8_t byte) {
  switch (byte) {
    case 10:
    case 13:
      out.buffer.append("\r\n");
      out.outputColumn = 1;
      break;
    case 11:
    case 12:
      out.buffer.push_back(static_cast<char>(byte));
      out.outputColumn = 1;
      break;
    case 9:
      out.buffer.push_back('\t');
      out.outputColumn += kTabWidth - (out.outputColumn - 1) % kTabWidth;
      break;
    default:
      out.buffer.push_back(static_cast<char>(byte));
      ++out.outputColumn;
      break;
  }
}

// Bytes 9 to 13 are the ones that are not simply copied.
bool NeedsRule(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 9 && byte <= 13;
}

// Whether any of the eight bytes of `word` lies from 9 to 13: a byte b
// below 128 is in range when b + (127 - 8) carries into bit 7 and
// (127 + 14) - b still has bit 7 set; bytes of 128 and above never count.
bool WordNeedsRule(uint64_t word) {
  constexpr uint64_t kOnes = ~uint64_t{0} / 255;
  constexpr uint64_t kLow7 = kOnes * 127;
  constexpr uint64_t kHigh = kOnes * 128;
  const uint64_t low = word & kLow7;
  return ((kOnes * (127 + 14) - low) & ~word & (low + kOnes * (127 - 8)) & kHigh) != 0;
}

// Where the first byte from 9 to 13 of `text` is at or after `from`, or
// the text's size.
std::size_t NextRuleByte(std::string_view text, std::size_t from) {
  std::size_t at = from;
  while (at + 8 <= text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (WordNeedsRule(word)) break;
    at += 8;
  }
  while (at < text.size() && !NeedsRule(text[at])) ++at;
  return at;
}

// Writes `bytes` in the log form, a block at a time through the room
// reserved for one block's form.
int WriteLogForm(StandardStream stream, RedirectedLog& log, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    std::size_t take = std::min(bytes.size(), kRedirectedBlock);
    // A line end's 13 and 10 are converted together.
    if (take < bytes.size() && bytes[take - 1] == '\r') --take;
    log.bytes.clear();
    AppendLogText(bytes.substr(0, take), log.bytes);
    bytes.remove_prefix(take);
    if (log.bytes.empty()) continue;
    log.lineOpen = !std::string_view(log.bytes).ends_with(kHostLineEnd);
    if (const int err = WriteAllBytes(stream, log.bytes)) return err;
  }
  return 0;
}

// Adds the bytes of `text` by the byte rules, never writing the buffer out.
void AppendText(RedirectedOutput& out, std::string_view text) {
  // Runs of plain bytes go in as one block; each of them moves the column by one.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = NextRuleByte(text, start);
    out.buffer.append(text.data() + start, end - start);
    out.outputColumn += static_cast<int>(end - start);
    if (end == text.size()) break;
    Append(out, static_cast<uint8_t>(text[end]));
    start = end + 1;
  }
}

}  // namespace

void RedirectedStartLog(RedirectedOutput& out) {
  out.log.emplace();
  out.log->bytes.reserve(kRedirectedBlock * kLogTextGrowth);
}

void RedirectedWrite(RedirectedOutput& out, std::string_view text, std::source_location where) {
  AppendText(out, text);
  if (out.buffer.size() >= kRedirectedBlock) RedirectedFlush(out, where);
}

void RedirectedWriteField(RedirectedOutput& out, const RedirectedField& field,
                          std::source_location where) {
  const auto plain = [](std::string_view text) { return NextRuleByte(text, 0) == text.size(); };
  if ((field.plainLiterals || (plain(field.before) && plain(field.after))) && plain(field.text)) {
    // The usual line of the scan: no byte with a rule, so the field is
    // laid out in one piece of blanks with the texts copied over it.
    const std::size_t start = out.buffer.size();
    const std::size_t length =
        field.before.size() + field.text.size() + field.blanks + field.after.size();
    out.buffer.resize(start + length, ' ');
    char* at = out.buffer.data() + start;
    at = std::copy(field.before.begin(), field.before.end(), at);
    at = std::copy(field.text.begin(), field.text.end(), at) + field.blanks;
    std::copy(field.after.begin(), field.after.end(), at);
    out.outputColumn += static_cast<int>(length);
  } else {
    AppendText(out, field.before);
    AppendText(out, field.text);
    out.buffer.append(field.blanks, ' ');
    out.outputColumn += static_cast<int>(field.blanks);
    AppendText(out, field.after);
  }
  if (out.buffer.size() >= kRedirectedBlock) RedirectedFlush(out, where);
}

void RedirectedLineEnd(RedirectedOutput& out, std::source_location where) {
  Append(out, 13);
  if (out.buffer.size() >= kRedirectedBlock) RedirectedFlush(out, where);
}

void RedirectedFlush(RedirectedOutput& out, std::source_location where) {
  const int err = RedirectedFlushQuietly(out);
  if (err == 0) return;
  // The failure is standard output's, not a board file's: the line on
  // standard error names it.
  RunError error(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
  if (out.stream == kStandardOutput) error.hostPath = kStandardOutputName;
  throw error;
}

int RedirectedFlushQuietly(RedirectedOutput& out) noexcept {
  if (out.buffer.empty()) return 0;
  const int err = RedirectedWriteNow(out, out.buffer);
  out.buffer.clear();
  return err;
}

int RedirectedWriteNow(RedirectedOutput& out, std::string_view bytes) noexcept {
  if (!out.log) return WriteAllBytes(out.stream, bytes);
  return WriteLogForm(out.stream, *out.log, bytes);
}

int RedirectedEndLastLine(RedirectedOutput& out) noexcept {
  if (!out.log || !out.log->lineOpen) return 0;
  out.log->lineOpen = false;
  return WriteAllBytes(out.stream, kHostLineEnd);
}

int WriteAllBytes(StandardStream stream, std::string_view bytes) noexcept {
  // Once a terminating signal is pending, output that does not go forward
  // is dropped (signals.h): the run is ending, and a reader that does not
  // read must not hold that end back. A failure then is no failure either.
  while (!bytes.empty()) {
    if (OutputAbandoned(stream)) return 0;
    int err = 0;
    const int64_t written = WriteSome(stream, bytes.data(), bytes.size(), err);
    if (written < 0) {
      if (StopWritingAfterSignal(stream, false)) return 0;
      if (err == kHostInterrupted) continue;
      if (PendingSignal() != 0) return 0;
      return err;
    }
    if (written == 0) return kHostWriteStalled;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    if (!bytes.empty() && StopWritingAfterSignal(stream, true)) return 0;
  }
  return 0;
}

}  // namespace faprobe
