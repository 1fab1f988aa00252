// The redirected output of a run, built from the rules of each screen line,
// for comparison byte for byte with what the program wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace faprobe::test {

// A line end on redirected output is the two bytes 13, 10.
inline constexpr std::string_view kLineEnd = "\r\n";

// How many times `piece` stands in `text`, overlapping ones counted too.
std::size_t CountOf(const std::string& text, const std::string& piece);

std::string Banner();
// What every run that finds both configuration files shows first: the
// banner, DBGROUP.CFG found, the areas its groups choose, SYSPATHS.CFG found.
std::string RunStart(std::string_view foundAreas);
// "Found: " or "ERROR: " with the name, its NUL and the line end.
std::string FoundConfigLine(std::string_view fileName);
std::string MissingConfigLine(std::string_view fileName);
std::string FoundAreasLine(std::string_view foundAreas);
std::string PromptLine();
// The line input's echo over redirected output: "? ", the line, a line end.
std::string AnswerLine(std::string_view typed);
// A refused answer: its echo, an empty line, "Redo from start".
std::string RefusedAnswer(std::string_view typed);
std::string WorkingLine(std::string_view title);
// `path` without its NUL; the line adds it.
std::string FoundLine(std::string_view path, std::optional<int32_t> size, std::string_view stamp);
std::string MissingLine(std::string_view path);
std::string SkippedLine(std::string_view directory);
// The empty line after the scan and the whole summary screen. The elapsed
// figure is written as five question marks (see WithElapsedMasked).
std::string Summary(int32_t directories, int32_t processed, int32_t found, int32_t missing);
// The start of the error report; the address follows.
std::string ErrorReportStart(std::string_view message);
// The report's address as it ends the output: SSSS:OOOO in upper-case
// hexadecimal digits, then the line end, and nothing more.
bool IsErrorAddress(std::string_view text);
// The output's last error report is that of `message`, its address the
// last bytes written.
bool EndsWithErrorReport(std::string_view output, std::string_view message);

// Replaces the elapsed figure of a summary by five question marks when it
// is 0 or 1 (a fast run); leaves the output as it is otherwise, so that the
// comparison fails.
std::string WithElapsedMasked(std::string output);

}  // namespace faprobe::test
