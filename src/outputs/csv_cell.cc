/*
 * Builds CSV cells by appending to the caller's string, with text cells marked first and then
 * quoted like other fields.
 */
#include "outputs/csv_cell.h"

#include "base/byte_scan.h"

namespace faprobe {

namespace {

constexpr char kTextMark = '\'';

}  // namespace

void AppendCsvField(std::string_view text, std::string& out) {
  using namespace byte_scan;
  // The word test and the byte test must look for the same four characters, or quoting would
  // depend on where a character falls in the text.
  const bool quoted = !HoldsNone(
      text,
      [](uint64_t word) {
        return BytesEqual(word, ',') | BytesEqual(word, '"') | BytesEqual(word, '\r') |
               BytesEqual(word, '\n');
      },
      [](uint8_t c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string CsvField(std::string_view text) {
  std::string field;
  AppendCsvField(text, field);
  return field;
}

void AppendCsvTextField(std::string_view text, std::string& out) {
  if (!NeedsTextMark(text)) {
    AppendCsvField(text, out);
    return;
  }
  // The mark goes on before quoting, so it ends up inside the quotes: =1,2 becomes "'=1,2".
  std::string marked;
  marked.reserve(text.size() + 1);
  marked += kTextMark;
  marked += text;
  AppendCsvField(marked, out);
}

std::string CsvTextField(std::string_view text) {
  std::string field;
  AppendCsvTextField(text, field);
  return field;
}

}  // namespace faprobe
