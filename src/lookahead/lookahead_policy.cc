#include "lookahead/lookahead_policy.h"

#include <algorithm>

namespace faprobe {

int64_t NextLookaheadItem(int64_t next, int64_t position) { return std::max(next, position + 1); }

bool MayTakeLookaheadItem(const LookaheadTakeState& state) {
  if (!state.working || !state.inBatch || state.roundTaken || state.busy >= state.atOnce) {
    return false;
  }
  return NextLookaheadItem(state.next, state.position) <= std::min(state.limit, state.count);
}

int64_t BeginLookaheadWindow(LookaheadWindow& window, LookaheadTime now) {
  window.lastAdvance = now;
  window.slowInARow = 0;
  return StartLookaheadWindow(window, 0, now);
}

int64_t StartLookaheadWindow(LookaheadWindow& window, int64_t position, LookaheadTime now) {
  window.moveAt = position + std::max<int64_t>(window.window / 2, 1);
  window.lead = window.window;
  window.movedFrom = position;
  window.movedAt = now;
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
                                     int slowItemsToStart, LookaheadTime now) {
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
  if (position < window.moveAt) {
    return {};
  }
  return MoveLookaheadWindow(window, position, now);
}

}  // namespace faprobe
