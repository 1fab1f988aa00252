// Redirected output: when standard output is not a terminal, the console
// writes plain bytes instead of drawing a screen. A line end is 13 10, and
// so is a 10 or a 13 inside a text; every other byte goes out as it is,
// with no wrapping at column 80. outputColumn follows what was written and
// serves the fit rule in place of the screen's column.
//
// Bytes are collected in a buffer and written in large blocks; the console
// flushes before every wait and at every end of the program.
//
// With --log, chosen once at the start, the same bytes go out in the log
// form of log_text.h instead: what is collected and every rule above stay
// as they are, and each block is converted on its way out.
#pragma once

#include <cstddef>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "terminal/standard_streams.h"

namespace faprobe {

constexpr std::size_t kRedirectedBlock = std::size_t{64} * 1024;

// The log form's side of the output.
struct RedirectedLog {
  // A block's log form, in room reserved once at the start, so that no
  // write allocates (the ends of the program write with no room to fail).
  std::string bytes;
  bool lineOpen = false;  // the last byte written ends no line
};

struct RedirectedOutput {
  StandardStream stream = kNoStream;
  std::string buffer;                // bytes not yet written to the stream
  int outputColumn = 1;              // 1 after a line end, 11 or 12; tab stops 9, 17, ...
  std::optional<RedirectedLog> log;  // set: the output is in the log form
};

// Puts `out` into the log form, its room reserved.
void RedirectedStartLog(RedirectedOutput& out);

// Adds the bytes of `text` by the byte rules; writes the buffer out once it
// holds a block.
void RedirectedWrite(RedirectedOutput& out, std::string_view text,
                     std::source_location where = std::source_location::current());
// A text field and the literal texts around it, as one write: `before`,
// `text`, `blanks` blanks, then `after`.
struct RedirectedField {
  std::string_view before;
  std::string_view text;
  std::size_t blanks = 0;
  std::string_view after;
  bool plainLiterals = false;  // `before` and `after` hold no byte from 9 to 13
};
// Adds the field's bytes as RedirectedWrite adds the text they make.
void RedirectedWriteField(RedirectedOutput& out, const RedirectedField& field,
                          std::source_location where = std::source_location::current());
// A line end: 13 10.
void RedirectedLineEnd(RedirectedOutput& out,
                       std::source_location where = std::source_location::current());
// What an error on standard output names in place of a file.
inline constexpr const char* kStandardOutputName = "standard output";

// Writes everything buffered. A failed write drops the buffer and raises
// the error number of its host error (a closed pipe: 57, a full disk: 61),
// naming standard output when that is the handle.
void RedirectedFlush(RedirectedOutput& out,
                     std::source_location where = std::source_location::current());
// The same for the ends of the program: never raises; gives the errno of a
// failed write, or 0.
int RedirectedFlushQuietly(RedirectedOutput& out) noexcept;
// Writes `bytes`, which are redirected output as the rules above make it
// (code page 437, line ends 13 10), at once and in the output's form, past
// the buffer; for the ends of the program, which write after a flush.
// Never raises; gives the errno of a failed write, or 0.
int RedirectedWriteNow(RedirectedOutput& out, std::string_view bytes) noexcept;
// In the log form, a last line that has no line end yet ("*Break*", a
// prompt that a signal ended) gets one, so that the lines of a next run
// appended to the same log start on a line of their own. The other form is
// left as it is. Never raises; gives the errno of a failed write, or 0.
int RedirectedEndLastLine(RedirectedOutput& out) noexcept;

// Writes all of `bytes` to `stream`, finishing partial writes and retrying
// interrupted ones. Gives 0 or the errno of the failure.
int WriteAllBytes(StandardStream stream, std::string_view bytes) noexcept;

}  // namespace faprobe
