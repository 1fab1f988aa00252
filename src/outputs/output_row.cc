#include "outputs/output_row.h"

#include <charconv>
#include <iterator>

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
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += '"';
  for (const char c : visible) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      // A visible text holds none; kept valid JSON all the same.
      out += "\\u00";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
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
  if (!first_) out_ += ',';
  first_ = false;
  if (format_ == OutputFormat::kCsv) return;
  out_ += '"';
  out_ += column;
  out_ += "\":";
}

void OutputRow::Text(std::string_view column, std::string_view text, CellText kind) {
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
  Begin(column);
  if (!number) {
    if (format_ == OutputFormat::kJsonLines) out_ += "null";
    return;
  }
  char digits[24];
  const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), *number);
  out_.append(digits, end.ptr);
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
