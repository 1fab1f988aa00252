#include "lookahead/lookahead_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace faprobe {
namespace {

using namespace std::chrono_literals;

// Any moment will do: the policy only compares times it is given.
const LookaheadTime kStart = LookaheadTime{} + 1000s;

// The items the workers take, one after the other, while the policy lets
// them: each take starts the item NextLookaheadItem names.
std::vector<int64_t> ItemsTaken(LookaheadTakeState state) {
  std::vector<int64_t> taken;
  while (MayTakeLookaheadItem(state)) {
    const int64_t item = NextLookaheadItem(state.next, state.position);
    taken.push_back(item);
    state.next = item + 1;
  }
  return taken;
}

LookaheadTakeState Taking(int64_t next, int64_t position, int64_t limit, int64_t count) {
  LookaheadTakeState state;
  state.working = true;
  state.inBatch = true;
  state.next = next;
  state.position = position;
  state.limit = limit;
  state.count = count;
  state.atOnce = 1 << 20;  // as many at once as the case takes
  return state;
}

TEST(LookaheadPolicyTest, TheWorkersWarmTheRecordsJustAheadOfTheScanInOrder) {
  struct Case {
    const char* what;
    LookaheadTakeState state;
    std::vector<int64_t> taken;
  };
  const Case cases[] = {
      {"a batch begins: records 1 on", Taking(1, 0, 4, 100), {1, 2, 3, 4}},
      {"the scan at record 5 has passed those not started", Taking(3, 5, 8, 100), {6, 7, 8}},
      {"the workers ahead of the scan go on from theirs", Taking(10, 4, 12, 100), {10, 11, 12}},
      {"the window reaches past the database's end", Taking(1, 0, 64, 3), {1, 2, 3}},
      {"the window is used up", Taking(9, 2, 8, 100), {}},
      {"the scan is at the last record", Taking(1, 3, 64, 3), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemsTaken(c.state), c.taken) << c.what;
  }
}

TEST(LookaheadPolicyTest, NoItemIsTakenWhileTheWorkersMayNotTakeOne) {
  LookaheadTakeState resting = Taking(1, 0, 8, 100);
  resting.working = false;
  LookaheadTakeState ended = Taking(1, 0, 8, 100);
  ended.inBatch = false;
  LookaheadTakeState full = Taking(1, 0, 8, 100);
  full.busy = 1;
  full.atOnce = 1;
  LookaheadTakeState round = Taking(1, 0, 8, 100);
  round.roundTaken = true;
  LookaheadTakeState oneFree = Taking(1, 0, 8, 100);
  oneFree.busy = 3;
  oneFree.atOnce = 4;
  EXPECT_FALSE(MayTakeLookaheadItem(resting));
  EXPECT_FALSE(MayTakeLookaheadItem(ended));
  EXPECT_FALSE(MayTakeLookaheadItem(full));
  EXPECT_FALSE(MayTakeLookaheadItem(round));
  EXPECT_TRUE(MayTakeLookaheadItem(oneFree));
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
    LookaheadWindow window;
    window.window = c.window;
    EXPECT_EQ(BeginLookaheadWindow(window, kStart), c.window) << c.what;
    EXPECT_EQ(AdvanceLookaheadWindow(window, c.position - 1, true, 2, kStart + c.took / 2).kind,
              LookaheadStep::kNothing)
        << c.what;
    const LookaheadStep step = AdvanceLookaheadWindow(window, c.position, true, 2, kStart + c.took);
    EXPECT_EQ(step.kind, LookaheadStep::kMoveWindow) << c.what;
    EXPECT_EQ(step.limit, c.limit) << c.what;
    EXPECT_EQ(window.moveAt, c.moveAt) << c.what;
  }
}

TEST(LookaheadPolicyTest, SettingTheWorkersToWorkGivesThemTheWholeWindowAgain) {
  LookaheadWindow window;
  window.window = 64;
  BeginLookaheadWindow(window, kStart);
  // Slowly to record 32: the lead shrinks to the least.
  ASSERT_EQ(AdvanceLookaheadWindow(window, 32, true, 2, kStart + 10s).limit,
            32 + kLookaheadLeastLead);
  EXPECT_EQ(StartLookaheadWindow(window, 40, kStart + 20s), 40 + 64);
  EXPECT_EQ(AdvanceLookaheadWindow(window, 71, true, 2, kStart + 21s).kind,
            LookaheadStep::kNothing);
  // 32 items in 32 microseconds since the start: the whole window.
  EXPECT_EQ(AdvanceLookaheadWindow(window, 72, true, 2, kStart + 20s + 32us).limit, 72 + 64);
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
    LookaheadWindow window;
    window.window = 64;
    BeginLookaheadWindow(window, kStart);
    LookaheadTime now = kStart;
    int startsAt = -1;
    for (std::size_t i = 0; i < c.gaps.size() && startsAt < 0; ++i) {
      now += c.gaps[i];
      const LookaheadStep step = AdvanceLookaheadWindow(window, static_cast<int64_t>(i) + 1, false,
                                                        c.slowItemsToStart, now);
      EXPECT_NE(step.kind, LookaheadStep::kMoveWindow) << c.what;
      if (step.kind == LookaheadStep::kStartWorking) startsAt = static_cast<int>(i);
    }
    EXPECT_EQ(startsAt, c.startsAt) << c.what;
    if (startsAt >= 0) {
      EXPECT_EQ(window.slowInARow, 0) << c.what << ": the count begins again";
    }
  }
}

}  // namespace
}  // namespace faprobe
