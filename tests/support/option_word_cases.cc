/*
 * Turns the tab-separated table into cases, skipping empty lines and those that start with #.
 * Lines are split at tabs before the escapes are decoded, so \x09 puts a tab inside a field
 * instead of ending it. A malformed line throws with its text, and no cases are returned.
 */
#include "support/option_word_cases.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "support/file_bytes.h"

namespace faprobe::test {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A field with its \xHH escapes turned into bytes.
std::string Unescaped(std::string_view field, const std::string& line) {
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      bytes += field[i];
      continue;
    }
    // Three more characters must follow the backslash. "\x41" just fits and gives 4 * 16 + 1 = 65,
    // the letter A.
    if (i + 3 >= field.size() || field[i + 1] != 'x' || HexDigit(field[i + 2]) < 0 ||
        HexDigit(field[i + 3]) < 0) {
      throw std::runtime_error("option_word_cases.txt: a \\ that is no \\xHH in: " + line);
    }
    bytes += static_cast<char>(HexDigit(field[i + 2]) * 16 + HexDigit(field[i + 3]));
    i += 3;
  }
  return bytes;
}

}  // namespace

std::vector<OptionWordCase> OptionWordCases() {
  const std::string table = ReadFile(FAPROBE_SOURCE_DIR "/tests/support/option_word_cases.txt");
  std::vector<OptionWordCase> cases;
  std::size_t at = 0;
  while (at < table.size()) {
    // Without a final line feed the search gives npos, which the minimum turns into the end of the
    // table.
    const std::size_t end = std::min(table.find('\n', at), table.size());
    const std::string line = table.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line.starts_with('#')) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each tab ends a field, and two in a row give an empty argument; the field after the last tab
    // is added below.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(Unescaped(std::string_view(line).substr(start, tab - start), line));
    }
    fields.push_back(Unescaped(std::string_view(line).substr(start), line));
    if (fields.size() < 2)
      throw std::runtime_error("option_word_cases.txt: no argument in: " + line);
    OptionWordCase c;
    c.refused = fields[0] == "none" ? "" : fields[0];
    c.arguments.assign(fields.begin() + 1, fields.end());
    c.line = line;
    cases.push_back(c);
  }
  return cases;
}

}  // namespace faprobe::test
