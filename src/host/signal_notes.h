// What the signal handlers note for the rest of the program, shared by the
// common part of host/signals.h and the host's back end. Lock-free atomics,
// so a handler may set them and another thread may read them.
#pragma once

#include <atomic>

namespace faprobe::signal_notes {

inline std::atomic<int> pending{0};
inline std::atomic<int> resizePending{0};
inline std::atomic<int> resizeWake{0};
inline std::atomic<int> progressRequested{0};
inline std::atomic<void (*)()> crashCleanup{nullptr};

// How often a blocked call is interrupted once a terminating signal is
// pending.
inline constexpr long kWakeIntervalNs = 50'000'000;

// Notes terminating signal `number` unless one is noted already: safe in a
// signal handler.
void NoteSignal(int number);
// The back end's part of that: from now on, blocked calls are woken every
// kWakeIntervalNs (a POSIX timer), or a wait is woken at once (an event).
void WakeBlockedCalls();

}  // namespace faprobe::signal_notes
