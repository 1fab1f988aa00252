/*
 * Builds, piece by piece, the bytes that a run's redirected output must have, so that a test can
 * compare a whole output with one string equality. The helpers of the unnamed namespaces add line
 * ends, NULs, alignment and the box frame, and the public functions join them into screen lines.
 * Summary writes question marks for the elapsed figure, so a real output has to go through
 * WithElapsedMasked before the two are compared.
 */
#include "support/expected_output.h"

#include "support/board_builder.h"

namespace faprobe::test {

// Moves on by one byte, not by the piece's length, so "aa" stands twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

namespace {

std::string Line(std::string_view text) { return std::string(text) + std::string(kLineEnd); }

// The NUL is appended as a char: a literal "\0" would be an empty C string and add nothing.
std::string WithNul(std::string_view text) { return std::string(text) + '\0'; }

// A value too wide for its places is given in full behind a percent sign: 123456 in 5 places gives
// "%123456", while 42 gives three blanks and "42". A minus sign takes up a place.
std::string RightAligned(int32_t value, std::size_t places) {
  const std::string digits = std::to_string(value);
  if (digits.size() > places) return "%" + digits;
  return std::string(places - digits.size(), ' ') + digits;
}

std::string Framed(std::string_view inside) { return "\xBA" + std::string(inside) + "\xBA"; }

// Lines 3 and 5 of the title box, as the summary screen shows them.
constexpr std::string_view kTitleBoxNotice = "Copyright (c) 2026 the FAPROBE developers";
constexpr std::string_view kTitleBoxAddress = "FAPROBE developers, 1 Example Lane, Nowhere";

// The text must fit in 77 bytes, as the unsigned subtraction would wrap. An odd blank goes to the
// right: 40 bytes get 18 blanks before and 19 after.
std::string Centred77(std::string_view text) {
  const std::size_t left = (77 - text.size()) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(77 - left - text.size(), ' ');
}

// Shared by Summary and WithElapsedMasked, so that the figure is looked for where it is written.
constexpr std::string_view kElapsedLabel = "      Elapsed Time ";

}  // namespace

std::string Banner() {
  return Line("        FAPROBE v6.10b  June 28, 1993") +
         Line("       (c) 2026 the FAPROBE developers") + Line("") +
         Line("     This version works with ZORV  v6.10") + Line("") + Line("");
}

std::string RunStart(std::string_view foundAreas) {
  return Banner() + FoundConfigLine("DBGROUP.CFG") + FoundAreasLine(foundAreas) +
         FoundConfigLine("SYSPATHS.CFG");
}

std::string FoundConfigLine(std::string_view fileName) {
  return Line("Found: " + WithNul(fileName));
}

std::string MissingConfigLine(std::string_view fileName) {
  return Line("ERROR: " + WithNul(fileName) + " not found");
}

std::string FoundAreasLine(std::string_view foundAreas) {
  return Line("Found file areas :" + std::string(foundAreas));
}

std::string PromptLine() { return Line("Enter file area identifiers (ie. FGHIJKLMN)"); }

std::string AnswerLine(std::string_view typed) { return Line("? " + std::string(typed)); }

std::string RefusedAnswer(std::string_view typed) {
  return AnswerLine(typed) + Line("") + Line("Redo from start");
}

std::string WorkingLine(std::string_view title) { return Line("Working on: " + Padded(title, 32)); }

std::string FoundLine(std::string_view path, std::optional<int32_t> size, std::string_view stamp) {
  // The NUL goes in before the padding and takes one of the 31 places. Without a size its 9 bytes
  // are left out, not blanked, so the stamp moves left.
  std::string line = "  Found    " + std::string(" ") + Padded(WithNul(path), 31);
  if (size) line += " " + RightAligned(*size, 8);
  line += " " + Padded(stamp, 27);
  return Line(line);
}

std::string MissingLine(std::string_view path) {
  return Line("  Missing  " + std::string(" ") + Padded(WithNul(path), 37));
}

std::string SkippedLine(std::string_view directory) {
  return Line("  Skipped  " + std::string("     ") + std::string(directory));
}

std::string Summary(int32_t directories, int32_t processed, int32_t found, int32_t missing) {
  std::string text = Line("");
  text += Line("\xC9" + std::string(77, '\xCD') + "\xBB");
  text += Line(Framed(std::string(31, ' ') + "FAPROBE  v6.10b" + std::string(31, ' ')));
  text += Line(Framed(Centred77(kTitleBoxNotice)));
  text += Line(Framed(std::string(77, ' ')));
  text += Line(Framed(Centred77(kTitleBoxAddress)));
  text += Line("\xC8" + std::string(77, '\xCD') + "\xBC");
  text += Line("") + Line("");
  text += Line(std::string(kElapsedLabel) + "????? seconds");
  text += Line("      Directories  " + RightAligned(directories, 5));
  text += Line("      Processed    " + RightAligned(processed, 5) + " files.");
  text += Line("      Found        " + RightAligned(found, 5) + " files.");
  text += Line("      Missing      " + RightAligned(missing, 5) + " files.");
  text += Line("");
  text += Line("      FAPROBE ran to completion");
  return text;
}

std::string ErrorReportStart(std::string_view message) {
  return std::string(kLineEnd) + std::string(message) + " in module FAPR610B at address ";
}

bool IsErrorAddress(std::string_view text) {
  // Four digits, a colon, four digits and the two-byte line end make 11. The length is tested
  // first, which keeps text[4] in range.
  if (text.size() != 11 || text[4] != ':' || text.substr(9) != kLineEnd) return false;
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    if (std::string_view("0123456789ABCDEF").find(text[i]) == std::string_view::npos) return false;
  }
  return true;
}

bool EndsWithErrorReport(std::string_view output, std::string_view message) {
  const std::string start = ErrorReportStart(message);
  // Taking the last report means that output after its address makes the rest too long, and the
  // answer false.
  const std::size_t at = output.rfind(start);
  return at != std::string_view::npos && IsErrorAddress(output.substr(at + start.size()));
}

std::string WithElapsedMasked(std::string output) {
  const std::size_t label = output.rfind(kElapsedLabel);
  if (label == std::string::npos) return output;
  const std::size_t figure = label + kElapsedLabel.size();
  const std::string_view value = std::string_view(output).substr(figure, 5);
  if (value == "    0" || value == "    1") output.replace(figure, 5, "?????");
  return output;
}

}  // namespace faprobe::test
