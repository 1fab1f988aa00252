// The program's standard input, output and error, and plain reads and
// writes on them and on other descriptors that are no record files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/host_error.h"  // kHostInterrupted, kHostWriteStalled

namespace faprobe {

// A stream the console reads or writes: one of the program's standard
// streams, or one that stands in for them in a test. Which descriptor or
// handle it is stays with this layer.
enum class StandardStream : int {};

inline constexpr StandardStream kStandardInput{0};
inline constexpr StandardStream kStandardOutput{1};
inline constexpr StandardStream kStandardError{2};
// No stream at all: a terminal whose output is not taken.
inline constexpr StandardStream kNoStream{-1};

// The stream on `descriptor`, a file, pipe or pseudo-terminal that a test
// opened through the host and hands the console in place of the standard
// streams.
StandardStream StreamOnDescriptor(int descriptor);

// How a shell of this host gives a program a standard input that never
// ends and holds no ESC ("</dev/zero"), for the texts that tell how to run
// without a keyboard; empty where the host has no such device (on Windows
// NUL ends at once, as /dev/null does).
extern const char* const kEndlessInputRedirection;

// The line end of the host's own text files: LF on Linux, CR LF on
// Windows. The standard handles translate none, so a text written for the
// host's tools carries it itself.
extern const std::string_view kHostLineEnd;

// Whether `stream` is a terminal (a console window on Windows).
bool IsTerminal(StandardStream stream);

// One read or write of up to `count` bytes: how many moved (0 from a read:
// the end of the input), or -1 with the host's error in `err`. A read that
// waits for its bytes (a pipe, a device) ends when a terminating signal is
// noted, with kHostInterrupted, as soon as the signal comes.
int64_t ReadSome(StandardStream stream, char* bytes, std::size_t count, int& err);
int64_t WriteSome(StandardStream stream, const char* bytes, std::size_t count, int& err);

// As the host's notes of the same names (host/signals.h), for `stream`.
bool OutputAbandoned(StandardStream stream);
bool StopWritingAfterSignal(StandardStream stream, bool progressed);

// Gives each of the standard handles that is closed the null device, so
// that no file the run opens later can take a standard handle's number: a
// closed standard input reads as the end of input, a closed standard
// output or error is a redirected handle whose text goes nowhere. All three
// move bytes as they are, with no translation of line ends. Answers false
// when a closed one could not be given the null device.
bool OpenClosedStandardHandles();

}  // namespace faprobe
