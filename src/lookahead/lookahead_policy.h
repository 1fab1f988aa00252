// The lookahead's policy: which record the workers warm next and where it
// lies in the database, whether one of them may take it now, how many may
// be in work at once (a probe of the storage finds it), when they rest and
// when a slow scan sets them to work, and how far ahead of the scan the
// window reaches as the scan moves.
//
// The pool keeps the state below and the threads, asks the policy at each
// step and does what it says. The policy waits for nothing and locks
// nothing, and it reads the time only from the clock it is given: with a
// clock that a test sets, every answer is the same on every run.
//
// Items are the records of one area database, numbered from 1; the scan's
// position is the record it has reached (0 before the first).
#pragma once

#include <chrono>
#include <cstdint>

#include "host/clock.h"

namespace faprobe {

// A reading of Clock::Monotonic.
using LookaheadTime = std::chrono::nanoseconds;
LookaheadTime LookaheadNow(const Clock& clock);

// An item that took this long has waited for the storage.
inline constexpr std::chrono::microseconds kLookaheadSlowItem{100};
// How far ahead of the scan, in the time the scan takes to get there,
// items may be started; but always kLookaheadLeastLead items, or the
// window when it is smaller.
inline constexpr std::chrono::milliseconds kLookaheadLeadTime{10};
inline constexpr int64_t kLookaheadLeastLead = 8;

// Scan items in a row that must have been slow before the workers start:
// one slow item alone is as likely the first listing of a directory. Each
// start that finds the storage fast after all (the scan was slow for
// another reason: a busy machine, a terminal that reads slowly) doubles the
// count for the next start, up to the most; a start that meets slow
// storage sets it back.
inline constexpr int kLookaheadSlowItemsToStart = 2;
inline constexpr int kLookaheadMostSlowItemsToStart = 64;

// How many items are in work at once. A batch starts with one at a time,
// in order: some storage takes the lookups in one directory one at a time
// (the kernel holds the directory for each), and there a lookup made ahead
// in the wrong order, or one that never comes back, would hold up the
// scan's own. Once a few slow items have been timed alone, a round of
// kLookaheadRoundItems goes at once: when it takes less than
// kLookaheadParallelSpan times a lone item, the storage answers them side
// by side, and every worker may take items; otherwise they stay one at a
// time, in order, for the batch.
inline constexpr int kLookaheadLoneItemsToTime = 3;
inline constexpr int kLookaheadRoundItems = 4;
inline constexpr int kLookaheadParallelSpan = 3;
// Slow items one at a time before the storage is tried with a round again:
// the same storage may take fresh lookups one at a time and the checks of
// entries it has seen before side by side.
inline constexpr int kLookaheadSlowItemsBeforeAnotherRound = 64;

// The item the workers take next: the next one not started yet, unless the
// scan is at or past it; then the one after the scan's.
int64_t NextLookaheadItem(int64_t next, int64_t position);

// Where record `record` (from 1) begins in a database of records of
// `recordLength` bytes.
int64_t LookaheadRecordOffset(int64_t record, int64_t recordLength);

// What the batch has learnt of its storage: are items taken side by side?
struct LookaheadProbe {
  enum Stage { kTiming, kRound, kDecided };
  Stage stage = kTiming;
  int lone = 0;                                   // slow items timed alone
  LookaheadTime loneBest = LookaheadTime::max();  // the shortest of them
  int slowSince = 0;           // slow items since the storage was found to take them in turn
  int roundTaken = 0;          // round items started
  int roundLeft = 0;           // round items still in work
  int roundSlow = 0;           // round items that were slow
  LookaheadTime roundFirst{};  // the first round item's start
  LookaheadTime roundLast{};   // the last slow round item's end
};

// What the workers share, kept by the pool (under its lock).
struct LookaheadState {
  int64_t window = 1;    // the most items ahead of the scan
  int workers = 0;       // the workers the pool may have
  bool probing = true;   // items at once found by a probe; else every worker's
  bool working = false;  // the workers work (they do not rest)
  bool inBatch = false;  // a batch runs and is not ended
  int64_t count = 0;     // the batch's items
  int64_t next = 1;      // the next item to start, unless the scan is past it
  int64_t limit = 0;     // the last item that may be started
  int busy = 0;          // items of the batch in work
  int atOnce = 1;        // items of the batch that may be in work at once
  LookaheadProbe probe;
  int64_t fastInARow = 0;       // items in a row that took less than kLookaheadSlowItem
  bool metSlowStorage = false;  // an item was slow since the workers were set to work
  int slowItemsToStart = kLookaheadSlowItemsToStart;  // slow scan items that start them
};

// A batch of items 1 to `count` begins, items up to `limit` may be started:
// what the storage does is found afresh, and items of a batch before that
// are still in work no longer count.
void BeginLookaheadBatch(LookaheadState& state, int64_t count, int64_t limit);

// The workers are set to work; items up to `limit` may be started.
void StartLookaheadWork(LookaheadState& state, int64_t limit);

// Whether a worker may take an item now, with the scan at `position`.
bool MayTakeLookaheadItem(const LookaheadState& state, int64_t position);

// How many items workers may take now, one each, with the scan at
// `position` and nothing else changing: as many workers as that are worth
// waking at once (0 when MayTakeLookaheadItem says no).
int64_t LookaheadItemsToTake(const LookaheadState& state, int64_t position);

// An item a worker has taken.
struct LookaheadTake {
  int64_t item = 0;
  LookaheadTime started{};
  LookaheadTime ended{};  // once its work is over
  bool inRound = false;   // one of the probe's round
};

// A worker takes the next item, with the scan at `position`; only when
// MayTakeLookaheadItem says it may. The item starts now, or at `started`:
// a worker that goes on to the next item at once gives the end of the one
// before, so that each item costs one reading of the clock.
LookaheadTake TakeLookaheadItem(LookaheadState& state, int64_t position, const Clock& clock);
LookaheadTake TakeLookaheadItem(LookaheadState& state, int64_t position, LookaheadTime started);

// The work of the item `take` is over (as it returns, before the worker
// waits for the pool's lock).
void FinishLookaheadItem(LookaheadTake& take, const Clock& clock);

// The finished item `take` of the current batch ends (its batch is not
// ended). True when more items may be in work at once now: every waiting
// worker is to be woken.
bool EndLookaheadItem(LookaheadState& state, const LookaheadTake& take);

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

// A batch begins: the lead is the whole window, and the scan's pace is
// measured afresh. Gives the last item that may be started.
int64_t BeginLookaheadWindow(LookaheadWindow& window, const Clock& clock);

// The workers are set to work with the scan at `position`: the lead is the
// whole window again. Gives the last item that may be started.
int64_t StartLookaheadWindow(LookaheadWindow& window, int64_t position, const Clock& clock);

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

// The scan has reached `position`; `working` tells whether the workers
// work, `slowItemsToStart` how many slow scan items in a row set them to
// work while they rest. The clock is read only where the answer needs the
// time: at every item while the workers rest (the scan's pace tells when
// to start them), and while they work only where the window moves.
LookaheadStep AdvanceLookaheadWindow(LookaheadWindow& window, int64_t position, bool working,
                                     int slowItemsToStart, const Clock& clock);

}  // namespace faprobe
