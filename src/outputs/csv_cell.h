// The cells of the run's CSV files (the report, the audit): RFC 4180
// quoting, and the mark that keeps a spreadsheet from running a text as a
// formula.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

// One CSV field: quoted (inner quotes doubled) when it holds a comma, a
// double quote, a CR or an LF.
std::string CsvField(std::string_view text);
void AppendCsvField(std::string_view text, std::string& out);

// Whether a text cell that reads `text` gets the text mark: it begins with
// "=", "+", "-" or "@", which a spreadsheet takes for the start of a
// formula, or with the mark itself.
inline bool NeedsTextMark(std::string_view text) {
  if (text.empty()) return false;
  const char first = text.front();
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\'';
}

// A cell of text (a name, a path, a title, a note; not a number or a time)
// made of `text`, already visible: one "'" in front when NeedsTextMark,
// then as AppendCsvField. A reader drops one "'" at the start of a cell to
// have the text back, so the rule loses nothing ("'" itself becomes "''").
void AppendCsvTextField(std::string_view text, std::string& out);
std::string CsvTextField(std::string_view text);

}  // namespace faprobe
