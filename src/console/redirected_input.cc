/*
 * Hands out redirected input byte by byte from a block of 64 KiB, reading again only when the
 * block is used up.
 */
#include "console/redirected_input.h"

#include "host/host_error.h"
#include "host/signals.h"
#include "host/standard_streams.h"

namespace faprobe {

namespace {

constexpr std::size_t kInputBlock = std::size_t{64} * 1024;

}  // namespace

bool InputBuffered(const RedirectedInput& in) { return in.next < in.block.size(); }

int NextInputByte(RedirectedInput& in, std::source_location where) {
  while (!InputBuffered(in)) {
    if (in.ended) return kInputEnd;
    in.block.resize(kInputBlock);
    in.next = 0;
    int err = 0;
    const int64_t got = ReadSome(in.fd, in.block.data(), in.block.size(), err);
    if (got < 0) {
      // Otherwise the resized block would pass for 65536 waiting bytes, on the retry and in later
      // calls.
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
  // The cast keeps byte 255 from becoming -1, which is kInputEnd, where char is signed.
  return static_cast<unsigned char>(in.block[in.next++]);
}

}  // namespace faprobe
