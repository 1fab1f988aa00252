// The rows of the run's outputs (the report, the audit), in the format
// that --format= chose:
//
// - CSV (RFC 4180: fields separated by commas, quoted when they hold a
//   comma, a double quote, a CR or an LF; lines ended with CR LF), a
//   header row first;
// - JSON Lines: one JSON object per row on a line of its own (ended by an
//   LF), its members the columns of the CSV in the same order, numbers as
//   numbers and absent values as null.
//
// Texts are made visible first (visible_text.h): UTF-8 with no control
// byte, the board's texts converted from code page 437. A host path or name
// escapes its backslashes too, so the text is unambiguous, and in JSON Lines
// a member "<column>_hex" follows it with the exact name (name_hex.h)
// whenever its text had to escape anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace faprobe {

enum class OutputFormat : uint8_t { kCsv, kJsonLines };

// What a text cell holds, which tells how it is made visible.
enum class CellText : uint8_t {
  kCp437,     // a text of the board's files, code page 437
  kHostText,  // a text of the host or of the program (a note)
  kHostName,  // a host path or name
  // One of the program's own words, or a time: printable ASCII as it is,
  // with no byte that a CSV cell quotes or a JSON string escapes (no comma,
  // double quote or backslash), so it goes into its cell unchecked.
  kWord,
};

// A row appended to `out` cell by cell, each named by its column; `scratch`
// is work space the caller keeps from row to row. Numbers and words wait
// on the stack and go into `out` with the cells after them, so the row is
// whole in `out` at End (or when the OutputRow is gone).
class OutputRow {
 public:
  OutputRow(OutputFormat format, std::string& out, std::string& scratch);
  ~OutputRow() { Flush(); }
  OutputRow(const OutputRow&) = delete;
  OutputRow& operator=(const OutputRow&) = delete;

  void Text(std::string_view column, std::string_view text, CellText kind);
  // The same; an empty text is an absent value (JSON null).
  void TextOrNull(std::string_view column, std::string_view text, CellText kind);
  void Number(std::string_view column, std::optional<int64_t> number);
  // One of the program's own words or a time: what Text writes for
  // CellText::kWord.
  void Word(std::string_view column, std::string_view word) { Plain(column, word); }
  // The same; an empty word is an absent value (JSON null).
  void WordOrNull(std::string_view column, std::string_view word);
  // A cell made before by MakeTextCell for this format (a title kept from
  // the row before).
  void Cell(std::string_view column, std::string_view made);
  // Goes on with a row whose first cells `made` holds, as written before
  // by an OutputRow of this format to an empty text (kept while they
  // repeat, such as an area's id and title).
  void Resume(std::string_view made);
  // Ends the row with its line end.
  void End();

  // A text cell as `format` writes it, for Cell (not for a host name).
  static void MakeTextCell(OutputFormat format, std::string_view text, CellText kind,
                           std::string& scratch, std::string& out);

 private:
  void Begin(std::string_view column);
  void BeginMember(std::string_view column);  // JSON Lines: the member's name
  // The cells that Number and Word make wait in `pending_` and go into
  // `out_` in one piece, before any other cell and at the end of the row.
  static constexpr std::size_t kPendingRoom = 256;
  static constexpr std::size_t kDecimalRoom = 20;  // the least int64_t
  // Room in `pending_` for a cell of `bytes` after its start, flushing
  // what waits when it is short; false when the cell can never wait (a
  // long member name or word).
  bool MakeRoom(std::string_view column, std::size_t bytes);
  // The start of a cell (CSV: the comma, none for the first; JSON Lines:
  // the member's name) put into `pending_`.
  void PutStart(std::string_view column);
  // A cell of text that needs no rule of visible text or of the cell.
  void Plain(std::string_view column, std::string_view text);
  void Flush();

  char pending_[kPendingRoom];
  std::size_t pendingSize_ = 0;

  OutputFormat format_;
  std::string& out_;
  std::string& scratch_;
  bool first_ = true;
};

// A text cell of a CSV file, `visible` already made visible: every text of
// the board and the host goes through here, so the rules of a CSV text cell
// are in one place.
void AppendCsvTextCell(std::string_view visible, std::string& out);
// `visible` as a JSON string, in double quotes.
void AppendJsonString(std::string_view visible, std::string& out);

// The CSV header of `columns` with its line end.
template <std::size_t N>
std::string CsvHeader(const std::string_view (&columns)[N]) {
  std::string header;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) header += ',';
    header += columns[i];
  }
  header += "\r\n";
  return header;
}

}  // namespace faprobe
