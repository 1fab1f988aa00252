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
uint64_t BytesNotPlain(uint64_t word) {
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

}  // namespace

void AppendCsvTextCell(std::string_view visible, std::string& out) {
  AppendCsvTextField(visible, out);
}

void AppendJsonString(std::string_view visible, std::string& out) {
  out += '"';
  for (const char c : visible) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      // A visible text holds none; kept valid JSON all the same.
      out += "\\u";
      AppendHexDigits(byte, 4, HexLetters::kLower, out);
    } else {
      out += c;
    }
  }
  out += '"';
}

OutputRow::OutputRow(OutputFormat format, std::string& out, std::string& scratch)
    : format_(format), out_(out), scratch_(scratch) {
  if (format_ == OutputFormat::kJsonLines) out_ += '{';
}

void OutputRow::Begin(std::string_view column) {
  if (format_ == OutputFormat::kCsv) {
    if (!first_) out_.push_back(',');
    first_ = false;
    return;
  }
  BeginMember(column);
}

void OutputRow::BeginMember(std::string_view column) {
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
    if (format_ == OutputFormat::kJsonLines) {
      BeginMember(column);
      out_.append(1, '"').append(text).append(1, '"');
      return;
    }
    const std::size_t marks = NeedsTextMark(text) ? 1 : 0;
    const std::size_t commas = first_ ? 0 : 1;
    first_ = false;
    if (marks + commas != 0) out_.append(&",'"[1 - commas], marks + commas);
    out_.append(text);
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

void OutputRow::Number(std::string_view column, std::optional<int64_t> number) {
  // A CSV cell's comma goes out with its digits.
  char digits[25];
  char* at = digits;
  if (format_ == OutputFormat::kCsv && number) {
    if (!first_) *at++ = ',';
    first_ = false;
  } else {
    Begin(column);
  }
  if (!number) {
    if (format_ == OutputFormat::kJsonLines) out_ += "null";
    return;
  }
  const std::to_chars_result end = std::to_chars(at, std::end(digits), *number);
  out_.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

void OutputRow::Cell(std::string_view column, std::string_view made) {
  Begin(column);
  out_ += made;
}

void OutputRow::End() { out_ += format_ == OutputFormat::kCsv ? "\r\n" : "}\n"; }

void OutputRow::MakeTextCell(OutputFormat format, std::string_view text, CellText kind,
                             std::string& scratch, std::string& out) {
  AppendCell(format, Visible(text, kind, scratch), out);
}

}  // namespace faprobe
