#include "lookahead/lookahead_pool.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/manual_clock.h"

// The pool's threads driven by the tests: the time is the test's clock,
// which moves only when the work or the test moves it, and the tests wait
// for what the pool or the work has come to, never for time to pass.
namespace faprobe {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// Threads of this process, as the kernel counts them.
int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// Threads of this process that are the pool's workers, by their name.
int WorkerThreads() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
    std::FILE* comm = std::fopen(path.c_str(), "r");
    if (comm == nullptr) continue;
    char name[32] = "";
    if (std::fgets(name, sizeof name, comm) != nullptr &&
        std::string_view(name).substr(0, std::strlen(LookaheadPool::kThreadName)) ==
            LookaheadPool::kThreadName) {
      ++count;
    }
    std::fclose(comm);
  }
  closedir(tasks);
  return count;
}

// How long a wait for what must come about is bounded: only a pool that
// hangs or never gets there takes that long.
constexpr std::chrono::seconds kHangBound{60};

// Waits until `done`: the other threads get the processor meanwhile. False
// only when the pool hangs.
template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kHangBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Work that stops at the gate until the test opens it: a host call whose
// answer has not come yet. Shared with the work, which may outlive a pool.
class Gate {
 public:
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++inside_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --inside_;
    ++passed_;
    changed_.notify_all();
  }
  void Open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitUntilInside(int count) {
    return WaitUntil([&] { return inside_ >= count; });
  }
  bool WaitUntilPassed(int count) {
    return WaitUntil([&] { return passed_ >= count; });
  }
  // Opens the gate after the bound of a hang at the latest, so that a pool
  // that waits for the work fails the test instead of hanging it.
  void OpenAfterAHang() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kHangBound, [this] { return open_; });
    open_ = true;
    changed_.notify_all();
  }
  int Inside() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return inside_;
  }
  int Passed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return passed_;
  }

 private:
  template <typename Done>
  bool WaitUntil(Done done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kHangBound, done);
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int inside_ = 0;
  int passed_ = 0;
};

// A stuck host call and the thread that lets it go after a hang.
class Watchdog {
 public:
  explicit Watchdog(std::shared_ptr<Gate> gate)
      : thread_([gate] { gate->OpenAfterAHang(); }), gate_(std::move(gate)) {}
  ~Watchdog() {
    gate_->Open();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::thread thread_;
  std::shared_ptr<Gate> gate_;
};

// The items the work was given, shared with the test's thread.
class Log {
 public:
  void Add(int64_t item) {
    const std::lock_guard<std::mutex> lock(mutex_);
    items_.insert(item);
    changed_.notify_all();
  }
  bool WaitForSize(std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kHangBound, [&] { return items_.size() >= size; });
  }
  bool WaitFor(int64_t item) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kHangBound, [&] { return items_.count(item) != 0; });
  }
  std::multiset<int64_t> Items() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }
  std::size_t Size() { return Items().size(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::multiset<int64_t> items_;
};

std::multiset<int64_t> Items(std::initializer_list<int64_t> items) { return items; }
std::multiset<int64_t> ItemRange(int64_t first, int64_t last) {
  std::multiset<int64_t> items;
  for (int64_t item = first; item <= last; ++item) items.insert(item);
  return items;
}

// The work of these tests uses the test's own variables, and a batch may
// end with items still in work: before the variables go, the gates are
// opened, the batch is ended and its items have come back.
class WorkEndsBeforeTheTest {
 public:
  explicit WorkEndsBeforeTheTest(LookaheadPool& pool, std::initializer_list<Gate*> gates = {})
      : pool_(pool), gates_(gates) {}
  ~WorkEndsBeforeTheTest() {
    for (Gate* gate : gates_) gate->Open();
    pool_.EndBatch();
    EXPECT_TRUE(WaitFor([this] { return pool_.Settled(); }));
  }
  WorkEndsBeforeTheTest(const WorkEndsBeforeTheTest&) = delete;
  WorkEndsBeforeTheTest& operator=(const WorkEndsBeforeTheTest&) = delete;

 private:
  LookaheadPool& pool_;
  std::vector<Gate*> gates_;
};

// An item that waits for the storage, on the test's clock.
constexpr auto kSlowWork = kLookaheadSlowItem * 2;

TEST(LookaheadPoolTest, EveryItemOnceAndNeverBeyondTheWindow) {
  constexpr int64_t kWindow = 8;
  constexpr int64_t kCount = 400;
  ManualClock clock;
  Log log;
  std::atomic<int64_t> scanAt{0};
  std::atomic<bool> beyondWindow{false};
  LookaheadPool pool(4, kWindow, LookaheadPool::Concurrency::kProbed, clock);
  const WorkEndsBeforeTheTest quiet(pool);
  ASSERT_EQ(pool.Workers(), 4);
  pool.StartWorking();
  // Items that wait for the storage, so the workers keep working.
  pool.BeginBatch(kCount, [&](int64_t item, const std::atomic<bool>&) {
    if (item > scanAt.load() + kWindow || item < 1 || item > kCount) beyondWindow = true;
    clock.Advance(kSlowWork);
    log.Add(item);
  });
  // The scan: it moves on to each item once the workers have done it.
  for (int64_t n = 1; n <= kCount; ++n) {
    ASSERT_TRUE(log.WaitFor(n)) << "item " << n << " was never done";
    scanAt.store(n);
    pool.Advance(n);
  }
  pool.EndBatch();
  EXPECT_FALSE(beyondWindow);
  EXPECT_EQ(log.Items(), ItemRange(1, kCount)) << "an item was done twice, or not at all";
}

TEST(LookaheadPoolTest, TheWindowMovesWithTheScan) {
  constexpr int64_t kWindow = 6;
  ManualClock clock;
  Log log;
  LookaheadPool pool(4, kWindow, LookaheadPool::Concurrency::kProbed, clock);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(100, [&](int64_t item, const std::atomic<bool>&) {
    clock.Advance(kSlowWork);
    log.Add(item);
  });
  // The scan has not moved: the workers do the first window and wait.
  ASSERT_TRUE(log.WaitForSize(kWindow));
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_EQ(log.Items(), ItemRange(1, kWindow));
  // Half a window on, the window moves: up to position + window.
  pool.Advance(kWindow / 2);
  ASSERT_TRUE(log.WaitForSize(kWindow + kWindow / 2));
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_EQ(log.Items(), ItemRange(1, kWindow + kWindow / 2));
}

// Items done long before the scan gets there may be forgotten by storage
// that keeps its answers for a short time: a scan slower than its window
// has the workers go no further ahead than the scan reaches in the lead
// time.
TEST(LookaheadPoolTest, ASlowScanKeepsTheWorkersCloseAhead) {
  constexpr int64_t kWindow = 64;
  constexpr int64_t kCount = 120;
  constexpr auto kScanItem = 3ms;  // each item keeps the scan this long
  static_assert(kLookaheadLeadTime < kScanItem * kLookaheadLeastLead);
  ManualClock clock;
  std::atomic<int64_t> scanAt{0};
  std::atomic<int64_t> beyondTheWindow{0};  // items after the first window that were done
  std::atomic<bool> beyondTheLead{false};
  LookaheadPool pool(4, kWindow, LookaheadPool::Concurrency::kProbed, clock);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(kCount, [&](int64_t item, const std::atomic<bool>&) {
    // Past the first window, only the scan's pace let the item start.
    if (item > kWindow) {
      ++beyondTheWindow;
      if (item > scanAt.load() + kLookaheadLeastLead) beyondTheLead = true;
    }
    clock.Advance(kSlowWork);
  });
  for (int64_t n = 1; n <= kCount; ++n) {
    clock.Advance(kScanItem);
    scanAt.store(n);
    pool.Advance(n);
    // The workers take every item they may before the scan moves on.
    ASSERT_TRUE(WaitFor([&] { return pool.Settled(); })) << n;
  }
  EXPECT_EQ(beyondTheWindow.load(), kCount - kWindow);
  EXPECT_FALSE(beyondTheLead) << "an item was started further ahead than the lead";
}

TEST(LookaheadPoolTest, ItemsTheScanHasPassedAreNotStarted) {
  constexpr int64_t kWindow = 4;
  ManualClock clock;
  Log log;
  Gate storage;
  LookaheadPool pool(2, kWindow, LookaheadPool::Concurrency::kAll, clock);
  const WorkEndsBeforeTheTest quiet(pool, {&storage});
  pool.StartWorking();
  pool.BeginBatch(1000, [&](int64_t item, const std::atomic<bool>&) {
    log.Add(item);
    storage.Pass();
    clock.Advance(kSlowWork);
  });
  ASSERT_TRUE(storage.WaitUntilInside(2));
  pool.Advance(900);  // the scan is far ahead of the two items in work
  storage.Open();
  ASSERT_TRUE(log.WaitForSize(2 + kWindow));
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_EQ(log.Items(), Items({1, 2, 901, 902, 903, 904}));
}

TEST(LookaheadPoolTest, EndBatchStopsTheWorkersAndNeverWaitsForOneInACall) {
  // Workers that look at the flag stop at their next look; one stuck in a
  // call is not waited for, and the others take the next batch meanwhile.
  auto stuck = std::make_shared<Gate>();
  const Watchdog watchdog(stuck);
  auto others = std::make_shared<Gate>();
  auto sawStop = std::make_shared<std::atomic<int>>(0);
  ManualClock clock;
  Log next;
  LookaheadPool pool(3, 16, LookaheadPool::Concurrency::kAll, clock);
  const WorkEndsBeforeTheTest quiet(pool, {stuck.get(), others.get()});
  pool.StartWorking();
  pool.BeginBatch(1000, [stuck, others, sawStop](int64_t item, const std::atomic<bool>& stop) {
    if (item == 1) {
      stuck->Pass();
      return;
    }
    others->Pass();
    if (stop) ++*sawStop;
  });
  ASSERT_TRUE(stuck->WaitUntilInside(1));
  ASSERT_TRUE(others->WaitUntilInside(2));
  pool.EndBatch();  // returns with item 1 still in its call
  EXPECT_EQ(stuck->Inside(), 1);
  others->Open();
  EXPECT_TRUE(others->WaitUntilPassed(2));
  EXPECT_TRUE(WaitFor([&] { return pool.Settled(1); }));
  EXPECT_EQ(*sawStop, 2) << "the items in work see their stop flag";
  pool.BeginBatch(5, [&next](int64_t item, const std::atomic<bool>&) { next.Add(item); });
  EXPECT_TRUE(next.WaitForSize(5));
  EXPECT_TRUE(WaitFor([&] { return pool.Settled(1); }));
  EXPECT_EQ(next.Items(), ItemRange(1, 5));
  EXPECT_EQ(stuck->Inside(), 1);
  stuck->Open();
  EXPECT_TRUE(stuck->WaitUntilPassed(1));
}

TEST(LookaheadPoolTest, ANewBatchEndsTheOneBefore) {
  ManualClock clock;
  Gate old;
  std::atomic<int> sawStop{0};
  Log fresh;
  LookaheadPool pool(2, 8, LookaheadPool::Concurrency::kAll, clock);
  const WorkEndsBeforeTheTest quiet(pool, {&old});
  pool.StartWorking();
  pool.BeginBatch(1000, [&](int64_t, const std::atomic<bool>& stop) {
    old.Pass();
    if (stop) ++sawStop;
  });
  ASSERT_TRUE(old.WaitUntilInside(2));
  pool.BeginBatch(3, [&](int64_t item, const std::atomic<bool>&) { fresh.Add(item); });
  old.Open();
  EXPECT_TRUE(fresh.WaitForSize(3));
  EXPECT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_EQ(sawStop, 2);
  EXPECT_EQ(old.Passed(), 2) << "no item of the old batch was started after it ended";
  EXPECT_EQ(fresh.Items(), ItemRange(1, 3));
}

TEST(LookaheadPoolTest, DestroyingThePoolJoinsTheWorkersAndLeavesOnlyOneInACall) {
  auto stuck = std::make_shared<Gate>();
  const Watchdog watchdog(stuck);
  auto others = std::make_shared<Gate>();
  auto sawStop = std::make_shared<std::atomic<int>>(0);
  // A worker an earlier test's pool left in its item ends by itself; the
  // counts below are of this pool's workers alone.
  ASSERT_TRUE(WaitFor([] { return WorkerThreads() == 0; })) << WorkerThreads();
  const int before = ThreadCount();
  ASSERT_GT(before, 0);
  {
    // The host's clock: the workers outlive the pool, and the test.
    LookaheadPool pool(6, 32, LookaheadPool::Concurrency::kAll);
    EXPECT_EQ(ThreadCount(), before) << "threads are made when they are needed";
    pool.StartWorking();
    // Counted by their name, which each worker gives itself as it starts:
    // a sanitizer's runtime may start a thread of its own with the first.
    EXPECT_TRUE(WaitFor([] { return WorkerThreads() == 6; })) << WorkerThreads();
    pool.BeginBatch(1000, [stuck, others, sawStop](int64_t item, const std::atomic<bool>& stop) {
      if (item == 3) {
        stuck->Pass();
        return;
      }
      others->Pass();
      if (stop) ++*sawStop;
    });
    ASSERT_TRUE(stuck->WaitUntilInside(1));
    ASSERT_TRUE(others->WaitUntilInside(5));
  }  // the way out of a scan that ESC, a signal or an error report ends
  // Back without the stuck worker; the ones that look at the flag end.
  EXPECT_EQ(stuck->Inside(), 1);
  others->Open();
  EXPECT_TRUE(WaitFor([&] { return *sawStop == 5; })) << "each saw its stop flag";
  EXPECT_TRUE(WaitFor([] { return WorkerThreads() == 1; })) << WorkerThreads();
  EXPECT_EQ(stuck->Inside(), 1);
  // Its call comes back after the pool is gone: the worker finds what it
  // shares still there, and ends by itself.
  stuck->Open();
  EXPECT_TRUE(stuck->WaitUntilPassed(1));
  EXPECT_TRUE(WaitFor([] { return WorkerThreads() == 0; })) << WorkerThreads();
}

TEST(LookaheadPoolTest, AnExceptionInTheWorkIsDroppedAndTheWorkGoesOn) {
  ManualClock clock;
  Log done;
  LookaheadPool pool(2, 50, LookaheadPool::Concurrency::kProbed, clock);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(20, [&done](int64_t item, const std::atomic<bool>&) {
    done.Add(item);
    if (item % 2 == 0) throw std::runtime_error("not to reach the scan");
  });
  EXPECT_TRUE(done.WaitForSize(20));
  EXPECT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_EQ(done.Items(), ItemRange(1, 20));
}

TEST(LookaheadPoolTest, WorkersHaveEverySignalBlockedAndTheCallersMaskStays) {
  sigset_t callerBefore;
  pthread_sigmask(SIG_SETMASK, nullptr, &callerBefore);
  std::atomic<int> unblocked{0};
  ManualClock clock;
  Log seen;
  {
    LookaheadPool pool(3, 8, LookaheadPool::Concurrency::kAll, clock);
    const WorkEndsBeforeTheTest quiet(pool);
    pool.StartWorking();
    pool.BeginBatch(6, [&](int64_t item, const std::atomic<bool>&) {
      sigset_t mask;
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGXFSZ}) {
        if (sigismember(&mask, signalNumber) != 1) ++unblocked;
      }
      seen.Add(item);
    });
    ASSERT_TRUE(seen.WaitForSize(6));
  }
  EXPECT_EQ(unblocked, 0);
  sigset_t callerAfter;
  pthread_sigmask(SIG_SETMASK, nullptr, &callerAfter);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    EXPECT_EQ(sigismember(&callerBefore, signalNumber), sigismember(&callerAfter, signalNumber))
        << "signal " << signalNumber;
  }
}

TEST(LookaheadPoolTest, NoWorkersMeansNoThreadsAndNoWork) {
  // A worker an earlier test left in its item ends by itself first.
  ASSERT_TRUE(WaitFor([] { return WorkerThreads() == 0; })) << WorkerThreads();
  const int before = ThreadCount();
  std::atomic<int> done{0};
  LookaheadPool pool(0, 32);
  EXPECT_EQ(pool.Workers(), 0);
  pool.StartWorking();
  EXPECT_EQ(ThreadCount(), before);
  pool.BeginBatch(10, [&done](int64_t, const std::atomic<bool>&) { ++done; });
  pool.Advance(1);
  pool.EndBatch();
  EXPECT_EQ(done, 0);
}

TEST(LookaheadPoolTest, ASlowScanSetsTheWorkersToWorkAndAWindowOfFastItemsToRest) {
  ManualClock clock;
  Log done;
  LookaheadPool pool(2, 8, LookaheadPool::Concurrency::kProbed, clock);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.BeginBatch(1000, [&done](int64_t item, const std::atomic<bool>&) { done.Add(item); });
  EXPECT_FALSE(pool.Working());
  EXPECT_EQ(pool.Threads(), 0);
  // Records that each keep the scan a while, as on slow storage: two in a
  // row set the workers to work.
  clock.Advance(kLookaheadSlowItem);
  pool.Advance(1);
  EXPECT_FALSE(pool.Working()) << "one slow record alone";
  EXPECT_EQ(pool.Threads(), 0);
  clock.Advance(kLookaheadSlowItem);
  pool.Advance(2);
  // Set to work: the threads are made now. (They may rest again already.)
  EXPECT_EQ(pool.Threads(), 2);
  // The workers' items take no time: after a window of them, they rest.
  ASSERT_TRUE(done.WaitForSize(8));
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_FALSE(pool.Working());
  EXPECT_EQ(done.Items(), ItemRange(3, 10));
  EXPECT_EQ(pool.WaitingWorkers(), 2);
  // The scan moves on at the pace of storage that answers at once: the
  // workers rest on, and do nothing more.
  for (int64_t n = 3; n <= 40; ++n) pool.Advance(n);
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_FALSE(pool.Working());
  EXPECT_EQ(done.Size(), 8u);
}

TEST(LookaheadPoolTest, FastItemsSetTheWorkersToRest) {
  ManualClock clock;
  Log done;
  LookaheadPool pool(3, 8, LookaheadPool::Concurrency::kProbed, clock);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.BeginBatch(100000, [&done](int64_t item, const std::atomic<bool>&) { done.Add(item); });
  pool.StartWorking();
  // Items that take no time: a window of them in a row, and the workers rest.
  ASSERT_TRUE(done.WaitForSize(8));
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_FALSE(pool.Working());
  EXPECT_EQ(pool.WaitingWorkers(), 3) << "a resting worker works on";
  pool.Advance(4);  // the window would move, but the workers rest
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(); }));
  EXPECT_EQ(done.Items(), ItemRange(1, 8));
}

TEST(LookaheadPoolTest, AStartThatMeetsNoSlowStorageMakesTheNextOneHarder) {
  ManualClock clock;
  Log done;
  std::atomic<int> taken{0};
  LookaheadPool pool(2, 8, LookaheadPool::Concurrency::kProbed, clock);
  const WorkEndsBeforeTheTest quiet(pool);
  EXPECT_EQ(pool.SlowItemsToStart(), 2);
  const auto restAfterStart = [&] {
    pool.StartWorking();
    for (int64_t n = 4; pool.Working() && n < 1000; n += 4) {
      EXPECT_TRUE(WaitFor([&] { return !pool.Working() || pool.Settled(); }));
      pool.Advance(n);
    }
    return WaitFor([&] { return pool.Settled(); }) && !pool.Working();
  };
  for (const int expected : {4, 8}) {
    pool.BeginBatch(100000, [&done](int64_t item, const std::atomic<bool>&) { done.Add(item); });
    ASSERT_TRUE(restAfterStart());
    EXPECT_EQ(pool.SlowItemsToStart(), expected);
  }
  // A start that meets slow storage sets the count back.
  pool.BeginBatch(100000, [&](int64_t item, const std::atomic<bool>&) {
    if (taken++ < 3) clock.Advance(kSlowWork);
    done.Add(item);
  });
  ASSERT_TRUE(restAfterStart());
  EXPECT_EQ(pool.SlowItemsToStart(), 2);
}

// Storage whose every lookup takes kLookup on the test's clock: the ones in
// flight are answered side by side (all at once) or one at a time, in the
// order they came. The test answers when every worker waits, on the
// storage or for an item.
class Storage {
 public:
  static constexpr auto kLookup = 2ms;

  Storage(ManualClock& clock, bool sideBySide) : clock_(clock), sideBySide_(sideBySide) {}

  void Lookup(int64_t item) {
    std::unique_lock<std::mutex> lock(mutex_);
    order_.push_back(item);
    const uint64_t ticket = next_++;
    inFlight_.push_back(ticket);
    mostInFlight_ = std::max(mostInFlight_, inFlight_.size());
    answered_.wait(lock, [&] {
      return closed_ || std::find(inFlight_.begin(), inFlight_.end(), ticket) == inFlight_.end();
    });
  }
  std::size_t InFlight() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_.size();
  }
  // The time of a lookup passes, and the storage answers.
  void Answer() {
    const std::lock_guard<std::mutex> lock(mutex_);
    clock_.Advance(kLookup);
    if (sideBySide_) {
      inFlight_.clear();
    } else if (!inFlight_.empty()) {
      inFlight_.pop_front();
    }
    answered_.notify_all();
  }
  void AnswerSideBySide() {
    const std::lock_guard<std::mutex> lock(mutex_);
    sideBySide_ = true;
  }
  // Every lookup, now and later, comes back at once.
  void Close() {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    answered_.notify_all();
  }
  std::size_t MostInFlight() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return mostInFlight_;
  }
  std::vector<int64_t> Order() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return order_;
  }

 private:
  ManualClock& clock_;
  std::mutex mutex_;
  std::condition_variable answered_;
  bool sideBySide_;
  bool closed_ = false;
  uint64_t next_ = 0;
  std::deque<uint64_t> inFlight_;
  std::size_t mostInFlight_ = 0;
  std::vector<int64_t> order_;
};

// The storage answers when the pool has settled: every worker waits for it
// or for an item. False when the pool never settles, or nothing is in
// flight (nothing more comes until the scan moves).
bool AnswerWhenSettled(LookaheadPool& pool, Storage& storage) {
  if (!WaitFor([&] { return pool.Settled(static_cast<int>(storage.InFlight())); })) return false;
  if (storage.InFlight() == 0) return false;
  storage.Answer();
  return true;
}

// Closes the storage and ends the batch, so that no worker stays in a
// lookup after the test.
class StorageEnds {
 public:
  StorageEnds(LookaheadPool& pool, Storage& storage) : pool_(pool), storage_(storage) {}
  ~StorageEnds() {
    pool_.EndBatch();
    storage_.Close();
    EXPECT_TRUE(WaitFor([this] { return pool_.Settled(); }));
  }
  StorageEnds(const StorageEnds&) = delete;
  StorageEnds& operator=(const StorageEnds&) = delete;

 private:
  LookaheadPool& pool_;
  Storage& storage_;
};

TEST(LookaheadPoolTest, StorageThatAnswersSideBySideGetsEveryWorker) {
  ManualClock clock;
  Storage storage(clock, true);
  LookaheadPool pool(8, 16, LookaheadPool::Concurrency::kProbed, clock);
  const StorageEnds ends(pool, storage);
  pool.StartWorking();
  pool.BeginBatch(200,
                  [&storage](int64_t item, const std::atomic<bool>&) { storage.Lookup(item); });
  EXPECT_EQ(pool.ItemsAtOnce(), 1) << "a batch starts one item at a time";
  // Three lone items, then a round of four; then every worker.
  for (const int atOnce : {1, 1, kLookaheadRoundItems, 8}) {
    ASSERT_TRUE(AnswerWhenSettled(pool, storage));
    ASSERT_TRUE(WaitFor([&] { return pool.Settled(static_cast<int>(storage.InFlight())); }));
    EXPECT_EQ(pool.ItemsAtOnce(), atOnce);
  }
  // The scan stays put: the window fills with items in work side by side.
  EXPECT_EQ(storage.MostInFlight(), 8u);
  std::vector<int64_t> order = storage.Order();
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, std::vector<int64_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(LookaheadPoolTest, StorageThatAnswersOneAtATimeGetsItemsInOrderOneAfterTheOther) {
  ManualClock clock;
  Storage storage(clock, false);
  LookaheadPool pool(8, 64, LookaheadPool::Concurrency::kProbed, clock);
  const StorageEnds ends(pool, storage);
  pool.StartWorking();
  pool.BeginBatch(60, [&storage](int64_t item, const std::atomic<bool>&) { storage.Lookup(item); });
  while (AnswerWhenSettled(pool, storage)) {
  }
  const std::vector<int64_t> order = storage.Order();
  ASSERT_EQ(order.size(), 60u);
  EXPECT_EQ(pool.ItemsAtOnce(), 1);
  // Only the round of the probe had several in work; after it, each item
  // began once the one before had ended, in the scan's order.
  EXPECT_EQ(storage.MostInFlight(), static_cast<std::size_t>(kLookaheadRoundItems));
  // (The round's four may come to the storage in any order.)
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i < 3 || i >= 7) {
      EXPECT_EQ(order[i], static_cast<int64_t>(i + 1));
    }
  }
}

TEST(LookaheadPoolTest, StorageThatTurnsToAnswerSideBySideIsTriedAgain) {
  // Fresh lookups one at a time, then (entries seen before, checked again)
  // side by side: a later round finds it out.
  ManualClock clock;
  Storage storage(clock, false);
  std::atomic<int64_t> done{0};
  LookaheadPool pool(8, 16, LookaheadPool::Concurrency::kProbed, clock);
  const StorageEnds ends(pool, storage);
  pool.StartWorking();
  pool.BeginBatch(100000, [&](int64_t item, const std::atomic<bool>&) {
    storage.Lookup(item);
    ++done;
  });
  // The scan follows the workers; the storage answers in turn.
  const auto answer = [&] {
    const bool answered = AnswerWhenSettled(pool, storage);
    pool.Advance(done);
    return answered;
  };
  for (int step = 0; step < 20; ++step) ASSERT_TRUE(answer());
  ASSERT_TRUE(WaitFor([&] { return pool.Settled(static_cast<int>(storage.InFlight())); }));
  EXPECT_EQ(pool.ItemsAtOnce(), 1);
  storage.AnswerSideBySide();
  // 64 slow items in turn since the round, one more alone, then a round.
  int steps = 0;
  while (pool.ItemsAtOnce() != 8 && steps < 200) {
    ASSERT_TRUE(answer());
    ASSERT_TRUE(WaitFor([&] { return pool.Settled(static_cast<int>(storage.InFlight())); }));
    ++steps;
  }
  EXPECT_EQ(pool.ItemsAtOnce(), 8);
  EXPECT_LT(steps, kLookaheadSlowItemsBeforeAnotherRound + 2) << "tried again before 64 more";
}

}  // namespace
}  // namespace faprobe
