#include "lookahead/lookahead_policy.h"

#include <algorithm>

namespace faprobe {

namespace {

// Lone items a probe that learnt nothing still times before the next round:
// one more.
constexpr int kLoneItemsToTimeAgain = kLookaheadLoneItemsToTime - 1;

}  // namespace

LookaheadTime LookaheadNow(const Clock& clock) { return LookaheadTime(clock.Monotonic()); }

int64_t NextLookaheadItem(int64_t next, int64_t position) { return std::max(next, position + 1); }

int64_t LookaheadRecordOffset(int64_t record, int64_t recordLength) {
  return (record - 1) * recordLength;
}

void BeginLookaheadBatch(LookaheadState& state, int64_t count, int64_t limit) {
  state.inBatch = true;
  state.count = count;
  state.next = 1;
  state.limit = limit;
  state.busy = 0;
  state.probe = LookaheadProbe{};
  state.atOnce = state.probing ? 1 : std::max(state.workers, 1);
}

void StartLookaheadWork(LookaheadState& state, int64_t limit) {
  state.working = true;
  state.fastInARow = 0;
  state.metSlowStorage = false;
  state.limit = limit;
}

namespace {

// Whether the probe's round is being taken: its items go at once.
bool TakingARound(const LookaheadState& state) {
  return state.probing && state.probe.stage == LookaheadProbe::kRound;
}

}  // namespace

bool MayTakeLookaheadItem(const LookaheadState& state, int64_t position) {
  // A round is its items alone: none more until it is over.
  const bool roundTaken = TakingARound(state) && state.probe.roundTaken >= kLookaheadRoundItems;
  if (!state.working || !state.inBatch || roundTaken || state.busy >= state.atOnce) {
    return false;
  }
  return NextLookaheadItem(state.next, position) <= std::min(state.limit, state.count);
}

int64_t LookaheadItemsToTake(const LookaheadState& state, int64_t position) {
  if (!MayTakeLookaheadItem(state, position)) {
    return 0;
  }
  const int64_t items =
      std::min(state.limit, state.count) - NextLookaheadItem(state.next, position) + 1;
  int64_t room = state.atOnce - state.busy;
  if (TakingARound(state)) {
    room = std::min<int64_t>(room, kLookaheadRoundItems - state.probe.roundTaken);
  }
  return std::min(items, room);
}

LookaheadTake TakeLookaheadItem(LookaheadState& state, int64_t position, const Clock& clock) {
  return TakeLookaheadItem(state, position, LookaheadNow(clock));
}

LookaheadTake TakeLookaheadItem(LookaheadState& state, int64_t position, LookaheadTime started) {
  LookaheadTake take;
  take.item = NextLookaheadItem(state.next, position);
  take.started = started;
  state.next = take.item + 1;
  ++state.busy;
  take.inRound = TakingARound(state) && state.probe.roundTaken < kLookaheadRoundItems;
  if (take.inRound) {
    if (state.probe.roundTaken++ == 0) state.probe.roundFirst = take.started;
    ++state.probe.roundLeft;
  }
  return take;
}

namespace {

// The storage answers at once after a window's worth of fast items, and
// the workers rest until the scan is slow again.
void NoteItemTime(LookaheadState& state, LookaheadTime took) {
  if (took >= kLookaheadSlowItem) {
    state.fastInARow = 0;
    state.metSlowStorage = true;
  } else if (++state.fastInARow >= state.window && state.working) {
    state.working = false;
    state.slowItemsToStart =
        state.metSlowStorage ? kLookaheadSlowItemsToStart
                             : std::min(state.slowItemsToStart * 2, kLookaheadMostSlowItemsToStart);
  }
}

// The round is over: side by side when it took less than a few lone items.
// True when every worker may take items now.
bool DecideRound(LookaheadState& state) {
  LookaheadProbe& probe = state.probe;
  if (probe.roundSlow < 2) {
    // Answered at once: nothing learnt; one more lone item, then a round.
    probe.stage = LookaheadProbe::kTiming;
    probe.lone = kLoneItemsToTimeAgain;
    state.atOnce = 1;
    return false;
  }
  probe.stage = LookaheadProbe::kDecided;
  probe.slowSince = 0;
  const bool sideBySide =
      probe.roundLast - probe.roundFirst < probe.loneBest * kLookaheadParallelSpan;
  state.atOnce = sideBySide ? state.workers : 1;
  return true;
}

// What the item's time tells of the storage. True when the workers that
// wait are to be woken.
bool NoteProbe(LookaheadState& state, const LookaheadTake& take) {
  LookaheadProbe& probe = state.probe;
  const LookaheadTime ended = take.ended;
  const LookaheadTime took = ended - take.started;
  const bool slow = took >= kLookaheadSlowItem;
  if (probe.stage == LookaheadProbe::kTiming && slow && state.busy == 0) {
    probe.loneBest = std::min(probe.loneBest, took);
    if (++probe.lone < kLookaheadLoneItemsToTime) {
      return false;
    }
    probe.stage = LookaheadProbe::kRound;
    probe.roundTaken = probe.roundLeft = probe.roundSlow = 0;
    state.atOnce = kLookaheadRoundItems;
    return true;
  }
  if (probe.stage == LookaheadProbe::kDecided && state.atOnce == 1 && slow &&
      ++probe.slowSince >= kLookaheadSlowItemsBeforeAnotherRound) {
    probe.stage = LookaheadProbe::kTiming;
    probe.lone = kLoneItemsToTimeAgain;
    return false;
  }
  if (probe.stage != LookaheadProbe::kRound || !take.inRound) {
    return false;
  }
  if (slow) {
    ++probe.roundSlow;
    probe.roundLast = std::max(probe.roundLast, ended);
  }
  if (--probe.roundLeft > 0 || probe.roundTaken < kLookaheadRoundItems) {
    return false;
  }
  return DecideRound(state);
}

}  // namespace

void FinishLookaheadItem(LookaheadTake& take, const Clock& clock) {
  take.ended = LookaheadNow(clock);
}

bool EndLookaheadItem(LookaheadState& state, const LookaheadTake& take) {
  --state.busy;
  NoteItemTime(state, take.ended - take.started);
  return state.probing && NoteProbe(state, take);
}

int64_t BeginLookaheadWindow(LookaheadWindow& window, const Clock& clock) {
  window.lastAdvance = LookaheadNow(clock);
  window.slowInARow = 0;
  return StartLookaheadWindow(window, 0, clock);
}

int64_t StartLookaheadWindow(LookaheadWindow& window, int64_t position, const Clock& clock) {
  window.moveAt = position + std::max<int64_t>(window.window / 2, 1);
  window.lead = window.window;
  window.movedFrom = position;
  window.movedAt = LookaheadNow(clock);
  return position + window.window;
}

namespace {

// The scan's pace since the last move: the lead is what it covers in
// kLookaheadLeadTime, within kLookaheadLeastLead and the window. The
// window moves again once half the lead has been used.
LookaheadStep MoveLookaheadWindow(LookaheadWindow& window, int64_t position, LookaheadTime now) {
  const auto took = now - window.movedAt;
  const int64_t items = std::max<int64_t>(position - window.movedFrom, 1);
  const int64_t covered = took.count() <= 0 ? window.window : items * kLookaheadLeadTime / took;
  window.lead = std::min(window.window, std::max(kLookaheadLeastLead, covered));
  window.movedFrom = position;
  window.movedAt = now;
  window.moveAt = position + std::max<int64_t>(window.lead / 2, 1);
  // When the workers come to rest, the scan's pace is measured from here.
  window.lastAdvance = now;
  return {LookaheadStep::kMoveWindow, position + window.lead};
}

}  // namespace

LookaheadStep AdvanceLookaheadWindow(LookaheadWindow& window, int64_t position, bool working,
                                     int slowItemsToStart, const Clock& clock) {
  if (working && position < window.moveAt) {
    return {};
  }
  const LookaheadTime now = LookaheadNow(clock);
  if (!working) {
    // Resting: the scan's own pace tells when the storage has turned slow.
    window.slowInARow = now - window.lastAdvance >= kLookaheadSlowItem ? window.slowInARow + 1 : 0;
    window.lastAdvance = now;
    if (window.slowInARow >= slowItemsToStart) {
      window.slowInARow = 0;
      return {LookaheadStep::kStartWorking, 0};
    }
    return {};
  }
  return MoveLookaheadWindow(window, position, now);
}

}  // namespace faprobe
