#include "outputs/output_row.h"

#include <charconv>
#include <cstring>
#include <iterator>

#include "base/ascii_text.h"
#include "base/byte_scan.h"
#include "base/visible_text.h"
#include "host/name_hex.h"
#include "host/path_form.h"
#include "outputs/csv_cell.h"
#include "outputs/scan_report.h"

namespace faprobe {

namespace {

// Whether `text` is visible as it is.
bool IsVisibleAsItIs(std::string_view text, CellText kind) {
  switch (kind) {
    case CellText::kWord:
      return true;
    case CellText::kHostName:
      return VisibleAsItIsAsName(text);
    case CellText::kCp437:
    case CellText::kHostText:
      break;
  }
  return VisibleAsItIs(text);
}

// `text` made visible as its kind says: `text` itself, or `scratch`. A
// host path is first spelt as the host's own tools spell it (on Windows
// with "\" between names).
std::string_view Visible(std::string_view text, CellText kind, std::string& scratch) {
  thread_local std::string shown;
  if (kind == CellText::kHostName && !kPathsShownAsHeld) {
    shown.clear();
    AppendShownPath(text, shown);
    text = shown;
  }
  if (IsVisibleAsItIs(text, kind)) return text;
  scratch.clear();
  switch (kind) {
    case CellText::kCp437:
      AppendVisibleCp437(text, scratch);
      break;
    case CellText::kHostText:
      AppendVisibleHostText(text, scratch);
      break;
    case CellText::kHostName:
      (void)AppendVisibleHostName(text, scratch);
      break;
    case CellText::kWord:
      return text;
  }
  return scratch;
}

// The bytes that keep a text cell from being written as its bytes: any
// byte that is not printable ASCII; in CSV the comma and the double quote,
// which would quote it; in JSON the double quote and the backslash, which
// would be escaped; for a host name the backslash, which is doubled.
template <OutputFormat kFormat, bool kName>
[[gnu::always_inline]] inline uint64_t BytesNotPlain(uint64_t word) {
  using namespace byte_scan;
  uint64_t found = BytesNotPrintable(word) | BytesEqual(word, '"');
  if constexpr (kFormat == OutputFormat::kCsv) found |= BytesEqual(word, ',');
  if constexpr (kFormat == OutputFormat::kJsonLines || kName) found |= BytesEqual(word, '\\');
  return found;
}

// Whether `text` is written into its cell as its own bytes (a CSV text
// mark in front aside), so that the rules of visible text and of the cell
// can be passed over: one look at eight bytes at a time, the last eight
// overlapping the ones before, a short text padded with letters.
template <OutputFormat kFormat, bool kName>
bool IsPlainText(std::string_view text) {
  const std::size_t size = text.size();
  uint64_t word = 0;
  if (size < sizeof word) {
    word = byte_scan::kOnes * 'A';
    for (std::size_t i = 0; i < size; ++i) {
      word = (word << 8) | static_cast<uint8_t>(text[size - 1 - i]);
    }
    return BytesNotPlain<kFormat, kName>(word) == 0;
  }
  for (std::size_t at = 0; at + sizeof word < size; at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if (BytesNotPlain<kFormat, kName>(word) != 0) return false;
  }
  std::memcpy(&word, text.data() + size - sizeof word, sizeof word);
  return BytesNotPlain<kFormat, kName>(word) == 0;
}

// The same for a cell of `kind`. The program's own words are plain by
// what they are (output_row.h).
bool IsPlainCell(std::string_view text, OutputFormat format, CellText kind) {
  const bool csv = format == OutputFormat::kCsv;
  switch (kind) {
    case CellText::kWord:
      return true;
    case CellText::kHostName:
      if (!kPathsShownAsHeld) return false;
      return csv ? IsPlainText<OutputFormat::kCsv, true>(text)
                 : IsPlainText<OutputFormat::kJsonLines, true>(text);
    case CellText::kCp437:
    case CellText::kHostText:
      break;
  }
  return csv ? IsPlainText<OutputFormat::kCsv, false>(text)
             : IsPlainText<OutputFormat::kJsonLines, false>(text);
}

void AppendCell(OutputFormat format, std::string_view visible, std::string& out) {
  if (format == OutputFormat::kCsv) {
    AppendCsvTextCell(visible, out);
  } else {
    AppendJsonString(visible, out);
  }
}

// The decimal digits of `number` (a "-" in front when it is below zero)
// written backwards so that they end at `end`; gives where they begin.
// Two digits at a time from a table of the pairs 00 to 99.
char* DecimalBackwards(int64_t number, char* end) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The magnitude as unsigned, so that the least int64_t has one too.
  uint64_t value = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  if (number < 0) *--end = '-';
  return end;
}

// How many bytes DecimalBackwards writes for `number`.
std::size_t DecimalSize(int64_t number) {
  static constexpr uint64_t kTens[] = {10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull,
                                       10000000000000000ull,
                                       100000000000000000ull,
                                       1000000000000000000ull,
                                       10000000000000000000ull};
  const uint64_t value =
      number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  std::size_t digits = 1;
  while (digits <= std::size(kTens) && value >= kTens[digits - 1]) ++digits;
  return digits + (number < 0 ? 1 : 0);
}

// `text` copied to `at`, with no call for a short text (up to 16 bytes in
// at most two overlapping copies of fixed size); gives the end.
char* CopySmall(std::string_view text, char* at) {
  const std::size_t size = text.size();
  const char* const from = text.data();
  if (size >= 8 && size <= 16) {
    std::memcpy(at, from, 8);
    std::memcpy(at + size - 8, from + size - 8, 8);
  } else if (size >= 4 && size < 8) {
    std::memcpy(at, from, 4);
    std::memcpy(at + size - 4, from + size - 4, 4);
  } else if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) at[i] = from[i];
  } else {
    std::memcpy(at, from, size);
  }
  return at + size;
}

}  // namespace

void AppendCsvTextCell(std::string_view visible, std::string& out) {
  AppendCsvTextField(visible, out);
}

void AppendJsonString(std::string_view visible, std::string& out) {
  out += '"';
  // The bytes between two that are escaped go in as one run.
  std::size_t run = 0;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const char c = visible[i];
    const auto byte = static_cast<uint8_t>(c);
    if (c != '"' && c != '\\' && byte >= 0x20) continue;
    out.append(visible.data() + run, i - run);
    run = i + 1;
    if (byte < 0x20) {
      // A visible text holds none; kept valid JSON all the same.
      out += "\\u";
      AppendHexDigits(byte, 4, HexLetters::kLower, out);
    } else {
      out += '\\';
      out += c;
    }
  }
  out.append(visible.data() + run, visible.size() - run);
  out += '"';
}

// `pending_` is left as it is: only its first pendingSize_ bytes are ever
// read, and filling it for every row would cost as much as it saves.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
OutputRow::OutputRow(OutputFormat format, std::string& out, std::string& scratch)
    : format_(format), out_(out), scratch_(scratch) {
  if (format_ == OutputFormat::kJsonLines) out_ += '{';
}

void OutputRow::Begin(std::string_view column) {
  Flush();
  if (format_ == OutputFormat::kCsv) {
    if (!first_) out_.push_back(',');
    first_ = false;
    return;
  }
  BeginMember(column);
}

void OutputRow::BeginMember(std::string_view column) {
  Flush();
  out_.append(first_ ? "\"" : ",\"");
  first_ = false;
  out_.append(column);
  out_.append("\":");
}

void OutputRow::Text(std::string_view column, std::string_view text, CellText kind) {
  if (IsPlainCell(text, format_, kind)) {
    // What the rules below would write: the bytes, in JSON in quotes, in
    // CSV with the text mark when the text needs it, the comma before
    // them going out with the mark.
    Plain(column, text);
    return;
  }
  Begin(column);
  const std::string_view visible = Visible(text, kind, scratch_);
  AppendCell(format_, visible, out_);
  if (kind == CellText::kHostName && format_ == OutputFormat::kJsonLines &&
      visible.size() != text.size()) {
    // Escaped: the exact name follows.
    out_ += ",\"";
    out_ += column;
    out_ += "_hex\":\"";
    AppendHostNameHex(text, out_);
    out_ += '"';
  }
}

void OutputRow::TextOrNull(std::string_view column, std::string_view text, CellText kind) {
  if (text.empty() && format_ == OutputFormat::kJsonLines) {
    Begin(column);
    out_ += "null";
    return;
  }
  Text(column, text, kind);
}

bool OutputRow::MakeRoom(std::string_view column, std::size_t bytes) {
  const std::size_t needed = column.size() + 4 + bytes;
  if (needed > kPendingRoom) return false;
  if (pendingSize_ + needed > kPendingRoom) Flush();
  return true;
}

void OutputRow::PutStart(std::string_view column) {
  char* at = pending_ + pendingSize_;
  if (!first_) *at++ = ',';
  if (format_ == OutputFormat::kJsonLines) {
    *at++ = '"';
    at = CopySmall(column, at);
    *at++ = '"';
    *at++ = ':';
  }
  first_ = false;
  pendingSize_ = static_cast<std::size_t>(at - pending_);
}

void OutputRow::Flush() {
  if (pendingSize_ == 0) return;
  out_.append(pending_, pendingSize_);
  pendingSize_ = 0;
}

void OutputRow::Number(std::string_view column, std::optional<int64_t> number) {
  if (!number || !MakeRoom(column, kDecimalRoom)) {
    Begin(column);
    if (!number) {
      if (format_ == OutputFormat::kJsonLines) out_ += "null";
      return;
    }
    char digits[kDecimalRoom];
    char* const end = std::end(digits);
    const char* const begin = DecimalBackwards(*number, end);
    out_.append(begin, static_cast<std::size_t>(end - begin));
    return;
  }
  // The digits written backwards from where they end.
  PutStart(column);
  char* const end = pending_ + pendingSize_ + DecimalSize(*number);
  (void)DecimalBackwards(*number, end);
  pendingSize_ = static_cast<std::size_t>(end - pending_);
}

void OutputRow::Plain(std::string_view column, std::string_view text) {
  // What the rules of Text write for a plain text: its bytes, in JSON in
  // quotes, in CSV with the text mark when it needs one.
  const bool json = format_ == OutputFormat::kJsonLines;
  if (!MakeRoom(column, text.size() + 2)) {
    Begin(column);
    if (json) out_ += '"';
    if (!json && NeedsTextMark(text)) out_ += '\'';
    out_ += text;
    if (json) out_ += '"';
    return;
  }
  PutStart(column);
  char* at = pending_ + pendingSize_;
  if (json) {
    *at++ = '"';
  } else if (NeedsTextMark(text)) {
    *at++ = '\'';
  }
  at = CopySmall(text, at);
  if (json) *at++ = '"';
  pendingSize_ = static_cast<std::size_t>(at - pending_);
}

void OutputRow::WordOrNull(std::string_view column, std::string_view word) {
  if (word.empty() && format_ == OutputFormat::kJsonLines) {
    Begin(column);
    out_ += "null";
    return;
  }
  Plain(column, word);
}

void OutputRow::Cell(std::string_view column, std::string_view made) {
  Begin(column);
  out_ += made;
}

void OutputRow::Resume(std::string_view made) {
  // The JSON object's brace is in `made` as well.
  Flush();
  const bool json = format_ == OutputFormat::kJsonLines;
  if (json) out_.pop_back();
  out_ += made;
  first_ = made.size() <= (json ? 1u : 0u);
}

void OutputRow::End() {
  const bool csv = format_ == OutputFormat::kCsv;
  if (pendingSize_ + 2 > kPendingRoom) Flush();
  pending_[pendingSize_] = csv ? '\r' : '}';
  pending_[pendingSize_ + 1] = '\n';
  pendingSize_ += 2;
  Flush();
}

void OutputRow::MakeTextCell(OutputFormat format, std::string_view text, CellText kind,
                             std::string& scratch, std::string& out) {
  AppendCell(format, Visible(text, kind, scratch), out);
}

}  // namespace faprobe
