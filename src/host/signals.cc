// The host-independent part of the signals: what the handlers noted, and
// the rules for output once a terminating signal is pending.
#include "host/signals.h"

#include <cstdint>

#include "host/clock.h"
#include "host/signal_notes.h"

namespace faprobe {

namespace {

// Handles, below 64, that take no more output.
std::atomic<uint32_t> abandonedLow{0};   // handles 0 to 31
std::atomic<uint32_t> abandonedHigh{0};  // handles 32 to 63

// How long output may still go forward after the signal before it is
// given up all the same.
constexpr int64_t kOutputGraceNs = 500'000'000;
// When the writers first saw the signal, and when output last went forward
// since; 0 before.
int64_t firstStallCheckNs = 0;
int64_t lastProgressNs = 0;

bool Take(std::atomic<int>& note) { return note.exchange(0) != 0; }

}  // namespace

namespace signal_notes {

void NoteSignal(int number) {
  int none = 0;
  if (pending.compare_exchange_strong(none, number)) WakeBlockedCalls();
}

}  // namespace signal_notes

void SetCrashCleanup(void (*cleanup)()) { signal_notes::crashCleanup = cleanup; }

int PendingSignal() { return signal_notes::pending; }

bool OutputAbandoned(int fd) {
  if (fd < 0 || fd >= 64) return false;
  const uint32_t bits = fd < 32 ? abandonedLow.load() : abandonedHigh.load();
  return ((bits >> (fd % 32)) & 1U) != 0;
}

bool StopWritingAfterSignal(int fd, bool progressed) {
  if (signal_notes::pending == 0) return false;
  const int64_t now = MonotonicNanoseconds();
  if (firstStallCheckNs == 0) {
    firstStallCheckNs = now;
    lastProgressNs = now;
  }
  if (progressed) lastProgressNs = now;
  const bool stalled = !progressed && now - lastProgressNs >= signal_notes::kWakeIntervalNs;
  if (!stalled && now - firstStallCheckNs < kOutputGraceNs) return false;
  if (fd >= 0 && fd < 64) {
    (fd < 32 ? abandonedLow : abandonedHigh) |= 1U << (fd % 32);
  }
  return true;
}

void NoteHangup() { signal_notes::NoteSignal(kHangupSignal); }

bool TakeTerminalResize() { return Take(signal_notes::resizePending); }

bool TakeProgressRequest() { return Take(signal_notes::progressRequested); }

bool TakeResizeWake() { return Take(signal_notes::resizeWake); }

}  // namespace faprobe
