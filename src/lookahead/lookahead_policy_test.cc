#include "lookahead/lookahead_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "support/manual_clock.h"

namespace faprobe {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// A batch of `count` items the workers take from, items up to `limit`
// allowed, as many at once as the case takes.
LookaheadState Taking(int64_t next, int64_t limit, int64_t count) {
  LookaheadState state;
  state.workers = 1 << 20;
  state.window = 1 << 20;
  state.probing = false;
  state.working = true;
  BeginLookaheadBatch(state, count, limit);
  state.next = next;
  return state;
}

// The items the workers take, one after the other, while the policy lets
// them, with the scan at `position`.
std::vector<int64_t> ItemsTaken(LookaheadState state, int64_t position) {
  const ManualClock clock;
  std::vector<int64_t> taken;
  while (MayTakeLookaheadItem(state, position) && taken.size() < 1000) {
    taken.push_back(TakeLookaheadItem(state, position, clock).item);
  }
  return taken;
}

TEST(LookaheadPolicyTest, TheWorkersWarmTheRecordsJustAheadOfTheScanInOrder) {
  struct Case {
    const char* what;
    LookaheadState state;
    int64_t position;
    std::vector<int64_t> taken;
  };
  const Case cases[] = {
      {"a batch begins: records 1 on", Taking(1, 4, 100), 0, {1, 2, 3, 4}},
      {"the scan at record 5 has passed those not started", Taking(3, 8, 100), 5, {6, 7, 8}},
      {"the workers ahead of the scan go on from theirs", Taking(10, 12, 100), 4, {10, 11, 12}},
      {"the window reaches past the database's end", Taking(1, 64, 3), 0, {1, 2, 3}},
      {"the window is used up", Taking(9, 8, 100), 2, {}},
      {"the scan is at the last record", Taking(1, 64, 3), 3, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemsTaken(c.state, c.position), c.taken) << c.what;
  }
}

TEST(LookaheadPolicyTest, ARecordIsReadWhereItBeginsInTheDatabase) {
  struct Case {
    int64_t record;
    int64_t length;
    int64_t offset;
  };
  const Case cases[] = {{1, 128, 0}, {2, 128, 128}, {7, 128, 768}, {100000, 64, 6'399'936}};
  for (const Case& c : cases) {
    EXPECT_EQ(LookaheadRecordOffset(c.record, c.length), c.offset) << c.record;
  }
}

TEST(LookaheadPolicyTest, NoItemIsTakenWhileTheWorkersMayNotTakeOne) {
  LookaheadState resting = Taking(1, 8, 100);
  resting.working = false;
  LookaheadState ended = Taking(1, 8, 100);
  ended.inBatch = false;
  LookaheadState full = Taking(1, 8, 100);
  full.busy = 1;
  full.atOnce = 1;
  LookaheadState round = Taking(1, 8, 100);
  round.probing = true;
  round.probe.stage = LookaheadProbe::kRound;
  round.probe.roundTaken = kLookaheadRoundItems;
  LookaheadState oneFree = Taking(1, 8, 100);
  oneFree.busy = 3;
  oneFree.atOnce = 4;
  EXPECT_FALSE(MayTakeLookaheadItem(resting, 0));
  EXPECT_FALSE(MayTakeLookaheadItem(ended, 0));
  EXPECT_FALSE(MayTakeLookaheadItem(full, 0));
  EXPECT_FALSE(MayTakeLookaheadItem(round, 0)) << "a round has all its items";
  EXPECT_TRUE(MayTakeLookaheadItem(oneFree, 0));
}

// The workers of a test: they take items and end them at the times the
// test sets on its clock.
struct Workers {
  explicit Workers(int workers, bool probing = true, int64_t window = 64) {
    state.workers = workers;
    state.window = window;
    state.probing = probing;
    BeginLookaheadBatch(state, 100000, 100000);
    StartLookaheadWork(state, 100000);
  }
  // Takes every item the policy lets them take now; how many.
  int TakeAll() {
    int taken = 0;
    while (MayTakeLookaheadItem(state, 0)) {
      inWork.push_back(TakeLookaheadItem(state, 0, clock));
      ++taken;
    }
    return taken;
  }
  // Ends the oldest item in work; whether the waiting workers are woken.
  bool EndOldest() {
    LookaheadTake take = inWork.front();
    inWork.erase(inWork.begin());
    FinishLookaheadItem(take, clock);
    return EndLookaheadItem(state, take);
  }
  // One item alone that takes `took`.
  void Lone(std::chrono::nanoseconds took) {
    EXPECT_EQ(TakeAll(), 1);
    clock.Advance(took);
    EndOldest();
  }
  // A round of items taken at once, ended in turn, each after the clock
  // has moved on by its time in `gaps`; whether the last end wakes the
  // waiting workers.
  bool Round(const std::vector<std::chrono::nanoseconds>& gaps) {
    EXPECT_EQ(TakeAll(), kLookaheadRoundItems) << "the round's items, and no more, at once";
    bool woken = false;
    for (const std::chrono::nanoseconds gap : gaps) {
      clock.Advance(gap);
      woken = EndOldest();
    }
    EXPECT_TRUE(inWork.empty());
    return woken;
  }
  // Ends every item in work after `took`, then takes them again.
  void AllAtOnce(std::chrono::nanoseconds took) {
    TakeAll();
    clock.Advance(took);
    while (!inWork.empty()) EndOldest();
  }

  ManualClock clock;
  LookaheadState state;
  std::vector<LookaheadTake> inWork;
};

constexpr auto kLookup = 2ms;  // a slow item's time alone

// Three slow items alone, then a round.
void TimeLoneItems(Workers& workers, const char* what) {
  for (int i = 0; i < kLookaheadLoneItemsToTime; ++i) {
    EXPECT_EQ(workers.state.atOnce, 1) << what << ": one at a time until timed";
    workers.Lone(kLookup);
  }
  EXPECT_EQ(workers.state.atOnce, kLookaheadRoundItems) << what;
}

TEST(LookaheadPolicyTest, AProbeFindsWhetherTheStorageAnswersSideBySide) {
  // A round is side by side when its first start to its last end is less
  // than kLookaheadParallelSpan lone items: here 6 ms, the first of the
  // round ending after 2 ms and the others each `gap` later.
  constexpr std::chrono::nanoseconds kThreshold =
      (std::chrono::nanoseconds(kLookup) * kLookaheadParallelSpan - kLookup) /
      (kLookaheadRoundItems - 1);
  struct Case {
    const char* what;
    std::chrono::nanoseconds gap;
    int atOnce;  // after the round
  };
  const Case cases[] = {
      {"the round's items end together", 0ns, 8},
      {"just side by side", kThreshold - 1us, 8},
      {"just one at a time", kThreshold + 1us, 1},
      {"each waits for the one before", kLookup, 1},
  };
  for (const Case& c : cases) {
    Workers workers(8);
    TimeLoneItems(workers, c.what);
    EXPECT_TRUE(workers.Round({kLookup, c.gap, c.gap, c.gap})) << c.what << ": the workers wake";
    EXPECT_EQ(workers.state.atOnce, c.atOnce) << c.what;
    EXPECT_EQ(workers.state.probe.stage, LookaheadProbe::kDecided) << c.what;
    // The storage was found to answer side by side: every worker may take
    // an item, up to the window.
    EXPECT_EQ(workers.TakeAll(), c.atOnce) << c.what;
  }
}

TEST(LookaheadPolicyTest, ARoundThatShowsNothingIsTriedAgainAfterOneMoreLoneItem) {
  struct Case {
    const char* what;
    std::vector<std::chrono::nanoseconds> gaps;
  };
  const Case cases[] = {
      {"every item of the round answered at once", {0ns, 0ns, 0ns, 0ns}},
      {"one slow item in the round", {0ns, 0ns, 0ns, kLookup}},
  };
  for (const Case& c : cases) {
    Workers workers(8);
    TimeLoneItems(workers, c.what);
    EXPECT_FALSE(workers.Round(c.gaps)) << c.what;
    EXPECT_EQ(workers.state.atOnce, 1) << c.what;
    workers.Lone(kLookup);
    EXPECT_EQ(workers.state.atOnce, kLookaheadRoundItems) << c.what << ": a round again";
  }
}

TEST(LookaheadPolicyTest, OnlySlowItemsAloneAreTimed) {
  Workers workers(8);
  for (int i = 0; i < 10; ++i) workers.Lone(kLookaheadSlowItem - 1ns);
  EXPECT_EQ(workers.state.atOnce, 1) << "a fast item tells nothing of the storage";
  workers.Lone(kLookaheadSlowItem);
  workers.Lone(kLookup);
  EXPECT_EQ(workers.state.atOnce, 1);
  workers.Lone(kLookup);
  EXPECT_EQ(workers.state.atOnce, kLookaheadRoundItems);
  // The best lone time is the shortest: 100 us, so a round of 2 ms is one
  // at a time.
  EXPECT_TRUE(workers.Round({kLookup, 0ns, 0ns, 0ns}));
  EXPECT_EQ(workers.state.atOnce, 1);
}

TEST(LookaheadPolicyTest, StorageFoundToAnswerInTurnIsTriedAgainAfterManySlowItems) {
  Workers workers(8);
  TimeLoneItems(workers, "in turn");
  workers.Round({kLookup, kLookup, kLookup, kLookup});
  ASSERT_EQ(workers.state.atOnce, 1);
  for (int i = 1; i < kLookaheadSlowItemsBeforeAnotherRound; ++i) {
    workers.Lone(kLookup);
    workers.Lone(0ns);  // fast ones do not count, nor begin the count again
  }
  EXPECT_EQ(workers.state.probe.stage, LookaheadProbe::kDecided);
  workers.Lone(kLookup);  // the 64th slow item
  EXPECT_EQ(workers.state.probe.stage, LookaheadProbe::kTiming);
  EXPECT_EQ(workers.state.atOnce, 1);
  workers.Lone(kLookup);  // one more timed alone, then the round
  EXPECT_EQ(workers.state.atOnce, kLookaheadRoundItems);
  EXPECT_TRUE(workers.Round({kLookup, 0ns, 0ns, 0ns}));
  EXPECT_EQ(workers.state.atOnce, 8) << "side by side now";
}

TEST(LookaheadPolicyTest, EveryWorkerTakesItemsWithoutAProbeOrOnceItFoundSideBySide) {
  Workers unprobed(6, false);
  EXPECT_EQ(unprobed.state.atOnce, 6);
  Workers probed(6);
  TimeLoneItems(probed, "probed");
  probed.Round({kLookup, 0ns, 0ns, 0ns});
  ASSERT_EQ(probed.state.atOnce, 6);
  for (int i = 0; i < 2 * kLookaheadSlowItemsBeforeAnotherRound; ++i) {
    unprobed.AllAtOnce(kLookup);
    probed.AllAtOnce(kLookup);
  }
  EXPECT_EQ(unprobed.state.atOnce, 6);
  EXPECT_EQ(probed.state.atOnce, 6) << "no new probe once found side by side";
  EXPECT_EQ(probed.state.probe.stage, LookaheadProbe::kDecided);
}

TEST(LookaheadPolicyTest, AWindowOfFastItemsInARowSetsTheWorkersToRest) {
  constexpr auto slow = kLookaheadSlowItem;
  constexpr auto fast = kLookaheadSlowItem - 1ns;
  struct Case {
    const char* what;
    int slowItemsToStart;  // as the workers are set to work
    std::vector<std::chrono::nanoseconds> items;
    int restsAfter;      // the item after which they rest, or -1
    int nextStartNeeds;  // slow scan items in a row for the next start
  };
  using V = std::vector<std::chrono::nanoseconds>;
  const V eightFast(8, fast);
  V slowThenFast{slow};
  slowThenFast.insert(slowThenFast.end(), 8, fast);
  V interrupted(7, fast);
  interrupted.push_back(slow);
  interrupted.insert(interrupted.end(), 8, fast);
  const Case cases[] = {
      {"no slow item: the next start is harder", 2, eightFast, 7, 4},
      {"harder again", 4, eightFast, 7, 8},
      {"no harder than the most", 64, eightFast, 7, 64},
      {"almost the most", 48, eightFast, 7, 64},
      {"a slow item met: the next start is easy again", 16, slowThenFast, 8, 2},
      {"a slow item begins the count again", 2, interrupted, 15, 2},
      {"seven fast items", 2, V(7, fast), -1, 2},
  };
  for (const Case& c : cases) {
    Workers workers(1, false, 8);
    workers.state.slowItemsToStart = c.slowItemsToStart;
    int restsAfter = -1;
    for (std::size_t i = 0; i < c.items.size() && restsAfter < 0; ++i) {
      ASSERT_EQ(workers.TakeAll(), 1) << c.what << " " << i;
      workers.clock.Advance(c.items[i]);
      workers.EndOldest();
      if (!workers.state.working) restsAfter = static_cast<int>(i);
    }
    EXPECT_EQ(restsAfter, c.restsAfter) << c.what;
    EXPECT_EQ(workers.state.slowItemsToStart, c.nextStartNeeds) << c.what;
    if (restsAfter >= 0) {
      EXPECT_FALSE(MayTakeLookaheadItem(workers.state, 0)) << c.what << ": resting workers";
    }
  }
}

TEST(LookaheadPolicyTest, ANewBatchFindsItsStorageAfresh) {
  Workers workers(8);
  TimeLoneItems(workers, "first batch");
  workers.Round({kLookup, 0ns, 0ns, 0ns});
  workers.TakeAll();
  ASSERT_EQ(workers.state.busy, 8);
  // Items of the batch before that are still in work count no more.
  BeginLookaheadBatch(workers.state, 10, 4);
  EXPECT_EQ(workers.state.atOnce, 1);
  EXPECT_EQ(workers.state.probe.stage, LookaheadProbe::kTiming);
  EXPECT_EQ(ItemsTaken(workers.state, 0), (std::vector<int64_t>{1}));
  workers.state.atOnce = 1 << 20;
  EXPECT_EQ(ItemsTaken(workers.state, 0), (std::vector<int64_t>{1, 2, 3, 4}));
}

TEST(LookaheadPolicyTest, TheWindowReachesAsFarAsTheScanGetsInTheLeadTime) {
  struct Case {
    const char* what;
    int64_t window;
    int64_t position;               // the scan's first move of the window
    std::chrono::nanoseconds took;  // since the batch began
    int64_t limit;                  // the last item that may be started
    int64_t moveAt;                 // the position of the next move
  };
  const int64_t items = 32;
  const Case cases[] = {
      // 32 items in 32 ms: 10 in the lead time
      {"a scan of one item a millisecond", 64, items, 32ms, items + 10, items + 5},
      {"a fast scan gets the whole window", 64, items, 32us, items + 64, items + 32},
      {"a slow scan gets the least lead", 64, items, 3200ms, items + kLookaheadLeastLead,
       items + kLookaheadLeastLead / 2},
      {"no time taken gives the whole window", 64, items, 0ns, items + 64, items + 32},
      {"the least lead is never more than the window", 4, 2, 3200ms, 2 + 4, 2 + 2},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    LookaheadWindow window;
    window.window = c.window;
    EXPECT_EQ(BeginLookaheadWindow(window, clock), c.window) << c.what;
    clock.Advance(c.took / 2);
    EXPECT_EQ(AdvanceLookaheadWindow(window, c.position - 1, true, 2, clock).kind,
              LookaheadStep::kNothing)
        << c.what;
    clock.Advance(c.took - c.took / 2);
    const LookaheadStep step = AdvanceLookaheadWindow(window, c.position, true, 2, clock);
    EXPECT_EQ(step.kind, LookaheadStep::kMoveWindow) << c.what;
    EXPECT_EQ(step.limit, c.limit) << c.what;
    EXPECT_EQ(window.moveAt, c.moveAt) << c.what;
  }
}

TEST(LookaheadPolicyTest, SettingTheWorkersToWorkGivesThemTheWholeWindowAgain) {
  ManualClock clock;
  LookaheadWindow window;
  window.window = 64;
  BeginLookaheadWindow(window, clock);
  // Slowly to record 32: the lead shrinks to the least.
  clock.Advance(10s);
  ASSERT_EQ(AdvanceLookaheadWindow(window, 32, true, 2, clock).limit, 32 + kLookaheadLeastLead);
  clock.Advance(10s);
  EXPECT_EQ(StartLookaheadWindow(window, 40, clock), 40 + 64);
  EXPECT_EQ(window.moveAt, 40 + 32);
  clock.Advance(16us);
  EXPECT_EQ(AdvanceLookaheadWindow(window, 71, true, 2, clock).kind, LookaheadStep::kNothing);
  // 32 items in 32 microseconds since the start: the whole window.
  clock.Advance(16us);
  EXPECT_EQ(AdvanceLookaheadWindow(window, 72, true, 2, clock).limit, 72 + 64);
}

TEST(LookaheadPolicyTest, SlowScanItemsInARowSetTheRestingWorkersToWork) {
  const auto slow = kLookaheadSlowItem;
  const auto fast = kLookaheadSlowItem - 1us;
  struct Case {
    const char* what;
    int slowItemsToStart;
    std::vector<std::chrono::nanoseconds> gaps;  // between the scan's moves
    int startsAt;                                // the move that starts them, or -1
  };
  const Case cases[] = {
      {"two slow items in a row", 2, {slow, slow}, 1},
      {"one slow item alone", 2, {slow, fast, slow, fast}, -1},
      {"a fast item begins the count again", 2, {slow, fast, slow, slow}, 3},
      {"a start made harder", 4, {slow, slow, slow, fast, slow, slow, slow, slow}, 7},
      {"a fast scan", 2, {fast, fast, fast, fast}, -1},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    LookaheadWindow window;
    window.window = 64;
    BeginLookaheadWindow(window, clock);
    int startsAt = -1;
    for (std::size_t i = 0; i < c.gaps.size() && startsAt < 0; ++i) {
      clock.Advance(c.gaps[i]);
      const LookaheadStep step = AdvanceLookaheadWindow(window, static_cast<int64_t>(i) + 1, false,
                                                        c.slowItemsToStart, clock);
      EXPECT_NE(step.kind, LookaheadStep::kMoveWindow) << c.what;
      if (step.kind == LookaheadStep::kStartWorking) startsAt = static_cast<int>(i);
    }
    EXPECT_EQ(startsAt, c.startsAt) << c.what;
    if (startsAt >= 0) {
      EXPECT_EQ(window.slowInARow, 0) << c.what << ": the count begins again";
    }
  }
}

// A manual clock that counts its monotonic readings: on some hosts (under
// wine) each reading is a call of its own.
class CountingClock final : public Clock {
 public:
  int64_t Wall() const override { return clock.Wall(); }
  int64_t Monotonic() const override {
    ++readings;
    return clock.Monotonic();
  }
  ManualClock clock;
  mutable int readings = 0;
};

TEST(LookaheadPolicyTest, TheClockIsReadOnlyWhereTheAnswerNeedsTheTime) {
  CountingClock clock;
  LookaheadWindow window;
  window.window = 64;
  BeginLookaheadWindow(window, clock);
  clock.readings = 0;
  // While the workers work, the scan's moves between two moves of the
  // window read no clock; the move itself reads it once.
  for (int64_t position = 1; position < 32; ++position) {
    clock.clock.Advance(1us);
    ASSERT_EQ(AdvanceLookaheadWindow(window, position, true, 2, clock).kind,
              LookaheadStep::kNothing);
  }
  EXPECT_EQ(clock.readings, 0);
  clock.clock.Advance(1us);
  EXPECT_EQ(AdvanceLookaheadWindow(window, 32, true, 2, clock).kind, LookaheadStep::kMoveWindow);
  EXPECT_EQ(clock.readings, 1);
  // While they rest, each move is timed: the scan's pace tells when the
  // storage turns slow.
  for (int64_t position = 33; position <= 40; ++position) {
    AdvanceLookaheadWindow(window, position, false, 64, clock);
  }
  EXPECT_EQ(clock.readings, 1 + 8);
  // An item taken at once after the one before starts at that one's end.
  LookaheadState state = Taking(1, 64, 100);
  LookaheadTake take = TakeLookaheadItem(state, 0, clock);
  FinishLookaheadItem(take, clock);
  EndLookaheadItem(state, take);
  const LookaheadTake next = TakeLookaheadItem(state, 0, take.ended);
  EXPECT_EQ(clock.readings, 1 + 8 + 2);
  EXPECT_EQ(next.item, 2);
  EXPECT_EQ(next.started, take.ended);
}

// As many workers are woken as may take an item now: the window's items
// not started, no more than may be in work at once, and a round's items
// only.
TEST(LookaheadPolicyTest, TheItemsToTakeNowTellHowManyWorkersToWake) {
  const auto busy = [](LookaheadState state, int busyItems, int atOnce) {
    state.busy = busyItems;
    state.atOnce = atOnce;
    return state;
  };
  const auto inRound = [](LookaheadState state, int roundTaken) {
    state.probing = true;
    state.probe.stage = LookaheadProbe::kRound;
    state.probe.roundTaken = roundTaken;
    state.atOnce = kLookaheadRoundItems;
    state.busy = roundTaken;
    return state;
  };
  const auto resting = [](LookaheadState state) {
    state.working = false;
    return state;
  };
  struct Case {
    const char* what;
    LookaheadState state;
    int64_t position;
    int64_t items;
  };
  const Case cases[] = {
      {"a batch begins", Taking(1, 64, 100), 0, 64},
      {"the scan is past some of the window", Taking(3, 64, 100), 40, 24},
      {"the window reaches past the database's end", Taking(1, 64, 10), 0, 10},
      {"as many as may be in work at once", busy(Taking(1, 64, 100), 30, 32), 0, 2},
      {"all that may be are in work", busy(Taking(1, 64, 100), 32, 32), 0, 0},
      {"the rest of a round", inRound(Taking(3, 64, 100), 2), 0, kLookaheadRoundItems - 2},
      {"a round taken", inRound(Taking(5, 64, 100), kLookaheadRoundItems), 0, 0},
      {"the workers rest", resting(Taking(1, 64, 100)), 0, 0},
      {"the window is used up", Taking(9, 8, 100), 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookaheadItemsToTake(c.state, c.position), c.items) << c.what;
    EXPECT_EQ(LookaheadItemsToTake(c.state, c.position) > 0,
              MayTakeLookaheadItem(c.state, c.position))
        << c.what;
  }
}

}  // namespace
}  // namespace faprobe
