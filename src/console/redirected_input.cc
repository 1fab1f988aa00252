#include "console/redirected_input.h"

#include "host/host_error.h"
#include "host/signals.h"
#include "terminal/standard_streams.h"

namespace faprobe {

namespace {

constexpr std::size_t kInputBlock = std::size_t{64} * 1024;

}  // namespace

bool InputBuffered(const RedirectedInput& in) { return in.next < in.block.size(); }

int NextInputByte(RedirectedInput& in, std::source_location where) {
  // Looked at before every byte: an input that never waits (/dev/zero, a
  // file, a pipe that is always full) brings no interrupted read to tell of
  // the signal.
  if (PendingSignal() != 0) return kInputSignal;
  while (!InputBuffered(in) && !in.ended) {
    in.block.resize(kInputBlock);
    in.next = 0;
    int err = 0;
    const int64_t got = ReadSome(in.stream, in.block.data(), in.block.size(), err);
    if (got < 0) {
      in.block.clear();
      if (err == kHostInterrupted) {
        if (PendingSignal() != 0) return kInputSignal;
        continue;
      }
      RaiseHostError(err, where);
    }
    in.block.resize(static_cast<std::size_t>(got));
    if (got == 0) in.ended = true;
  }
  // And once more after the read: a signal that came while it waited ends
  // the run even when the read found the end of the input (Ctrl+C ends the
  // program that writes the pipe too).
  if (PendingSignal() != 0) return kInputSignal;
  if (!InputBuffered(in)) return kInputEnd;
  return static_cast<unsigned char>(in.block[in.next++]);
}

}  // namespace faprobe
