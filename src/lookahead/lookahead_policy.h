// The lookahead's policy: which item the workers take next, whether one may
// be taken now, and how far ahead of the scan the window reaches as the
// scan moves. Pure: the pool gives it its state and the time as values and
// does what it says; nothing here reads a clock, waits or locks.
//
// Items are the records of one area database, numbered from 1; the scan's
// position is the record it has reached (0 before the first).
#pragma once

#include <chrono>
#include <cstdint>

namespace faprobe {

using LookaheadTime = std::chrono::steady_clock::time_point;

// An item that took this long has waited for the storage.
inline constexpr std::chrono::microseconds kLookaheadSlowItem{100};
// How far ahead of the scan, in the time the scan takes to get there,
// items may be started; but always kLookaheadLeastLead items, or the
// window when it is smaller.
inline constexpr std::chrono::milliseconds kLookaheadLeadTime{10};
inline constexpr int64_t kLookaheadLeastLead = 8;

// The item the workers take next: the next one not started yet, unless the
// scan is at or past it; then the one after the scan's.
int64_t NextLookaheadItem(int64_t next, int64_t position);

// What the workers share that decides whether one of them takes an item.
struct LookaheadTakeState {
  bool working = false;     // the workers work (they do not rest)
  bool inBatch = false;     // a batch runs and is not ended
  int64_t next = 1;         // the next item to start, unless the scan is past it
  int64_t position = 0;     // the item the scan has reached
  int64_t limit = 0;        // the last item that may be started
  int64_t count = 0;        // the batch's items
  int busy = 0;             // items of the batch in work
  int atOnce = 1;           // items of the batch that may be in work at once
  bool roundTaken = false;  // a probing round has all its items: none more until it is over
};

// Whether a worker may take NextLookaheadItem(state.next, state.position) now.
bool MayTakeLookaheadItem(const LookaheadTakeState& state);

// The scan's side of the window, kept by the scan's thread.
struct LookaheadWindow {
  int64_t window = 1;           // the most items ahead of the scan
  int64_t moveAt = 0;           // the position at which the window is moved next
  int64_t lead = 0;             // how far ahead of the scan items may be started now
  int64_t movedFrom = 0;        // the position at which the window was moved last
  LookaheadTime movedAt{};      // and when
  LookaheadTime lastAdvance{};  // when the scan last moved while the workers rest
  int slowInARow = 0;           // scan items in a row that took kLookaheadSlowItem or longer
};

// A batch begins at `now`: the lead is the whole window, and the scan's
// pace is measured afresh. Gives the last item that may be started.
int64_t BeginLookaheadWindow(LookaheadWindow& window, LookaheadTime now);

// The workers are set to work with the scan at `position`, at `now`: the
// lead is the whole window again. Gives the last item that may be started.
int64_t StartLookaheadWindow(LookaheadWindow& window, int64_t position, LookaheadTime now);

// What the pool does when the scan reaches a record.
struct LookaheadStep {
  enum Kind {
    kNothing,       // the window stays where it is
    kStartWorking,  // the scan has been slow: set the workers to work
    kMoveWindow,    // items up to `limit` may be started now
  };
  Kind kind = kNothing;
  int64_t limit = 0;
};

// The scan has reached `position` at `now`; `working` tells whether the
// workers work, `slowItemsToStart` how many slow scan items in a row set
// them to work while they rest.
LookaheadStep AdvanceLookaheadWindow(LookaheadWindow& window, int64_t position, bool working,
                                     int slowItemsToStart, LookaheadTime now);

}  // namespace faprobe
