#include "lookahead/lookahead_pool.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace faprobe {
namespace {

using namespace std::chrono_literals;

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
// hangs or never gets there takes that long, so the bound is wide enough
// for a machine busy with other work (or a sanitizer) to be slow.
constexpr std::chrono::seconds kHangBound{60};

// Waits up to `bound` for `done`; the tests never rely on a time, only on
// what is true once the wait is over.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds bound = kHangBound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  return done();
}

// The work of these tests uses the test's own variables, and a batch may
// end with items still in work: before the variables go, the batch is
// ended and its items have come back.
class WorkEndsBeforeTheTest {
 public:
  explicit WorkEndsBeforeTheTest(LookaheadPool& pool) : pool_(pool) {}
  ~WorkEndsBeforeTheTest() {
    pool_.EndBatch();
    EXPECT_TRUE(WaitFor([this] { return pool_.ItemsInWork() == 0; }));
  }
  WorkEndsBeforeTheTest(const WorkEndsBeforeTheTest&) = delete;
  WorkEndsBeforeTheTest& operator=(const WorkEndsBeforeTheTest&) = delete;

 private:
  LookaheadPool& pool_;
};

// What the work saw, shared with the test's thread.
struct Log {
  std::mutex mutex;
  std::multiset<int64_t> items;
  std::atomic<int> running{0};
  std::atomic<int64_t> scanAt{0};  // the position the test has given
  std::atomic<bool> beyondWindow{false};
  void Add(int64_t item) {
    const std::lock_guard<std::mutex> lock(mutex);
    items.insert(item);
  }
  std::size_t Size() {
    const std::lock_guard<std::mutex> lock(mutex);
    return items.size();
  }
  bool Has(int64_t item) {
    const std::lock_guard<std::mutex> lock(mutex);
    return items.count(item) != 0;
  }
};

// Waits until every worker of `pool` waits for an item, and at least
// `items` items are logged: then nothing more is done until the scan moves.
bool WaitUntilIdle(LookaheadPool& pool, Log& log, std::size_t items) {
  return WaitFor([&] { return pool.WaitingWorkers() == pool.Workers() && log.Size() >= items; });
}

TEST(LookaheadPoolTest, EveryItemOnceAndNeverBeyondTheWindow) {
  constexpr int64_t kWindow = 8;
  constexpr int64_t kCount = 400;
  Log log;
  LookaheadPool pool(4, kWindow);
  const WorkEndsBeforeTheTest quiet(pool);
  ASSERT_EQ(pool.Workers(), 4);
  pool.StartWorking();
  // Items that wait for the storage, so the workers keep working.
  pool.BeginBatch(kCount, [&log](int64_t item, const std::atomic<bool>&) {
    if (item > log.scanAt.load() + kWindow || item < 1 || item > kCount) log.beyondWindow = true;
    std::this_thread::sleep_for(LookaheadPool::kSlowItem * 2);
    log.Add(item);
  });
  // The scan: it moves on to each item once the workers have done it.
  for (int64_t n = 1; n <= kCount; ++n) {
    ASSERT_TRUE(WaitFor([&] { return log.Has(n); })) << "item " << n << " was never done";
    log.scanAt.store(n);
    pool.Advance(n);
  }
  pool.EndBatch();
  EXPECT_FALSE(log.beyondWindow);
  std::multiset<int64_t> once;
  for (int64_t item = 1; item <= kCount; ++item) once.insert(item);
  EXPECT_EQ(log.items, once) << "an item was done twice, or not at all";
}

TEST(LookaheadPoolTest, TheWindowMovesWithTheScan) {
  constexpr int64_t kWindow = 6;
  Log log;
  LookaheadPool pool(4, kWindow);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  // Items that wait for the storage, so the workers keep working.
  pool.BeginBatch(100, [&log](int64_t item, const std::atomic<bool>&) {
    std::this_thread::sleep_for(LookaheadPool::kSlowItem * 2);
    log.Add(item);
  });
  // The scan has not moved: the workers do the first window and wait.
  ASSERT_TRUE(WaitUntilIdle(pool, log, kWindow));
  EXPECT_EQ(log.Size(), static_cast<std::size_t>(kWindow));
  // Half a window on, the window moves: up to position + window.
  pool.Advance(kWindow / 2);
  ASSERT_TRUE(WaitUntilIdle(pool, log, kWindow + kWindow / 2));
  pool.EndBatch();
  std::set<int64_t> expected;
  for (int64_t item = 1; item <= kWindow + kWindow / 2; ++item) expected.insert(item);
  EXPECT_EQ(std::set<int64_t>(log.items.begin(), log.items.end()), expected);
  EXPECT_EQ(log.items.size(), expected.size());
}

// Items done long before the scan gets there may be forgotten by storage
// that keeps its answers for a short time: a scan slower than its window
// has the workers go no further ahead than the scan reaches in the lead
// time.
TEST(LookaheadPoolTest, ASlowScanKeepsTheWorkersCloseAhead) {
  constexpr int64_t kWindow = 64;
  constexpr int64_t kCount = 120;
  constexpr auto kScanItem = 3ms;  // each item keeps the scan at least this long
  static_assert(LookaheadPool::kLeadTime < kScanItem * LookaheadPool::kLeastLead);
  Log log;
  std::atomic<int64_t> beyondTheWindow{0};  // items after the first window that were done
  LookaheadPool pool(4, kWindow);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(kCount, [&](int64_t item, const std::atomic<bool>&) {
    // Past the first window, only the scan's pace let the item start.
    if (item > kWindow) {
      ++beyondTheWindow;
      if (item > log.scanAt.load() + LookaheadPool::kLeastLead) log.beyondWindow = true;
    }
    std::this_thread::sleep_for(LookaheadPool::kSlowItem * 2);
    log.Add(item);
  });
  for (int64_t n = 1; n <= kCount; ++n) {
    std::this_thread::sleep_for(kScanItem);
    log.scanAt.store(n);
    pool.Advance(n);
  }
  pool.EndBatch();
  EXPECT_GT(beyondTheWindow.load(), 0);
  EXPECT_FALSE(log.beyondWindow) << "an item was started further ahead than the lead";
}

TEST(LookaheadPoolTest, ItemsTheScanHasPassedAreNotStarted) {
  constexpr int64_t kWindow = 4;
  Log log;
  std::atomic<bool> release{false};
  LookaheadPool pool(2, kWindow, LookaheadPool::Concurrency::kAll);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(1000, [&](int64_t item, const std::atomic<bool>& stop) {
    log.Add(item);
    while (!release && !stop) std::this_thread::sleep_for(100us);
  });
  ASSERT_TRUE(WaitFor([&] { return log.Size() == 2; }));
  pool.Advance(900);  // the scan is far ahead of the two items in work
  release = true;
  ASSERT_TRUE(WaitFor([&] { return log.Size() >= 2 + kWindow; }));
  pool.EndBatch();
  for (int64_t item : log.items) {
    EXPECT_TRUE(item <= kWindow || item > 900) << item;
  }
}

// A host call that does not come back until the test lets it: a lookup on
// a share whose server has stopped answering.
struct StuckCall {
  std::mutex mutex;
  std::condition_variable released;
  bool free = false;
  std::atomic<int> inside{0};
  std::atomic<int> left{0};
  void Enter() {
    ++inside;
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [this] { return free; });
    --inside;
    ++left;
  }
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      free = true;
    }
    released.notify_all();
  }
  bool Released() {
    const std::lock_guard<std::mutex> lock(mutex);
    return free;
  }
};

// Lets the stuck call go after the bound of a hang at the latest, so that a
// pool that waits for it fails the test instead of hanging it. (Sooner, a
// slow machine would see the call come back before the test has looked.)
class Watchdog {
 public:
  explicit Watchdog(std::shared_ptr<StuckCall> stuck)
      : thread_([stuck] {
          const auto deadline = std::chrono::steady_clock::now() + kHangBound;
          while (!stuck->Released() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
          }
          stuck->Release();
        }) {}
  ~Watchdog() { thread_.join(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::thread thread_;
};

TEST(LookaheadPoolTest, EndBatchStopsTheWorkersAndNeverWaitsForOneInACall) {
  // Workers that look at the flag stop at their next look; one stuck in a
  // call is not waited for, and the others take the next batch meanwhile.
  auto stuck = std::make_shared<StuckCall>();
  const Watchdog watchdog(stuck);
  auto log = std::make_shared<Log>();
  LookaheadPool pool(3, 16, LookaheadPool::Concurrency::kAll);
  pool.StartWorking();
  pool.BeginBatch(1000, [stuck, log](int64_t item, const std::atomic<bool>& stop) {
    if (item == 1) {
      stuck->Enter();
      return;
    }
    ++log->running;
    while (!stop) std::this_thread::sleep_for(100us);
    --log->running;
  });
  ASSERT_TRUE(WaitFor([&] { return stuck->inside == 1 && log->running == 2; }));
  pool.EndBatch();  // returns with item 1 still in its call
  EXPECT_EQ(stuck->inside, 1);
  EXPECT_TRUE(WaitFor([&] { return log->running == 0; }));
  std::atomic<int> done{0};
  pool.BeginBatch(5, [&done](int64_t, const std::atomic<bool>&) { ++done; });
  EXPECT_TRUE(WaitFor([&] { return done == 5; }));
  EXPECT_EQ(stuck->inside, 1);
  stuck->Release();
  EXPECT_TRUE(WaitFor([&] { return stuck->left == 1; }));
  pool.EndBatch();
}

TEST(LookaheadPoolTest, ANewBatchEndsTheOneBefore) {
  std::atomic<int> oldRunning{0};
  std::atomic<int> newDone{0};
  LookaheadPool pool(2, 8, LookaheadPool::Concurrency::kAll);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(1000, [&](int64_t, const std::atomic<bool>& stop) {
    ++oldRunning;
    while (!stop) std::this_thread::sleep_for(100us);
    --oldRunning;
  });
  ASSERT_TRUE(WaitFor([&] { return oldRunning == 2; }));
  pool.BeginBatch(3, [&](int64_t, const std::atomic<bool>&) { ++newDone; });
  EXPECT_TRUE(WaitFor([&] { return oldRunning == 0; }));
  EXPECT_TRUE(WaitFor([&] { return newDone == 3; }));
}

TEST(LookaheadPoolTest, DestroyingThePoolJoinsTheWorkersAndLeavesOnlyOneInACall) {
  auto stuck = std::make_shared<StuckCall>();
  const Watchdog watchdog(stuck);
  // A worker an earlier test's pool left in its item ends by itself; the
  // counts below are of this pool's workers alone.
  ASSERT_TRUE(WaitFor([] { return WorkerThreads() == 0; })) << WorkerThreads();
  const int before = ThreadCount();
  ASSERT_GT(before, 0);
  auto log = std::make_shared<Log>();
  {
    LookaheadPool pool(6, 32, LookaheadPool::Concurrency::kAll);
    EXPECT_EQ(ThreadCount(), before) << "threads are made when they are needed";
    pool.StartWorking();
    // Counted by their name, which each worker gives itself as it starts:
    // a sanitizer's runtime may start a thread of its own with the first.
    EXPECT_TRUE(WaitFor([] { return WorkerThreads() == 6; })) << WorkerThreads();
    pool.BeginBatch(1000, [stuck, log](int64_t item, const std::atomic<bool>& stop) {
      if (item == 3) {
        stuck->Enter();
        return;
      }
      ++log->running;
      while (!stop) std::this_thread::sleep_for(100us);
      --log->running;
    });
    ASSERT_TRUE(WaitFor([&] { return stuck->inside == 1 && log->running == 5; }));
  }  // the way out of a scan that ESC, a signal or an error report ends
  // Back without the stuck worker; the ones that looked at the flag are
  // ended, or end at once.
  EXPECT_EQ(stuck->inside, 1);
  EXPECT_TRUE(WaitFor([&] { return log->running == 0 && WorkerThreads() == 1; }));
  // Its call comes back after the pool is gone: the worker finds what it
  // shares still there, and ends by itself.
  stuck->Release();
  EXPECT_TRUE(WaitFor([&] { return WorkerThreads() == 0; }));
  EXPECT_EQ(stuck->left, 1);
}

TEST(LookaheadPoolTest, AnExceptionInTheWorkIsDroppedAndTheWorkGoesOn) {
  std::atomic<int> done{0};
  LookaheadPool pool(2, 50);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(20, [&done](int64_t item, const std::atomic<bool>&) {
    ++done;
    if (item % 2 == 0) throw std::runtime_error("not to reach the scan");
  });
  EXPECT_TRUE(WaitFor([&] { return done == 20; }));
  pool.EndBatch();
}

TEST(LookaheadPoolTest, WorkersHaveEverySignalBlockedAndTheCallersMaskStays) {
  sigset_t callerBefore;
  pthread_sigmask(SIG_SETMASK, nullptr, &callerBefore);
  std::atomic<int> unblocked{0};
  std::atomic<int> seen{0};
  {
    LookaheadPool pool(3, 8);
    const WorkEndsBeforeTheTest quiet(pool);
    pool.StartWorking();
    pool.BeginBatch(6, [&](int64_t, const std::atomic<bool>&) {
      sigset_t mask;
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGXFSZ}) {
        if (sigismember(&mask, signalNumber) != 1) ++unblocked;
      }
      ++seen;
    });
    ASSERT_TRUE(WaitFor([&] { return seen == 6; }));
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

TEST(LookaheadPoolTest, ASlowScanSetsTheWorkersToWork) {
  std::atomic<int> done{0};
  LookaheadPool pool(2, 8);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.BeginBatch(1000, [&done](int64_t, const std::atomic<bool>&) { ++done; });
  EXPECT_FALSE(pool.Working());
  EXPECT_EQ(pool.Threads(), 0);
  // Records that each keep the scan a good while, as on slow storage.
  for (int64_t n = 1; n <= 4 && !pool.Working(); ++n) {
    pool.Advance(n);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(WaitFor([&] { return done > 0; }));
  EXPECT_EQ(pool.Threads(), 2);
  pool.EndBatch();
}

TEST(LookaheadPoolTest, FastItemsSetTheWorkersToRest) {
  std::atomic<int> done{0};
  LookaheadPool pool(3, 8);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.BeginBatch(100000, [&done](int64_t, const std::atomic<bool>&) { ++done; });
  pool.StartWorking();
  // Items that take no time: a window of them in a row, and the workers rest.
  bool rested = false;
  for (int64_t n = 1; n <= 20000 && !rested; n += 4) {
    pool.Advance(n);
    rested = WaitFor([&] { return !pool.Working() || done >= n / 2; }) && !pool.Working();
  }
  ASSERT_TRUE(rested);
  // Items taken before the rest may still be finishing; then every worker
  // waits, and the batch ends with none more done.
  ASSERT_TRUE(WaitFor([&] { return pool.WaitingWorkers() == 3; })) << "a resting worker works on";
  const int restedAt = done;
  EXPECT_FALSE(pool.Working());
  pool.EndBatch();
  EXPECT_EQ(done, restedAt);
}

// Moves the scan on, a few items at a time, until the workers rest; false
// when they never do.
bool AdvanceUntilRest(LookaheadPool& pool, const std::atomic<int>& done) {
  for (int64_t n = 1; n <= 20000; n += 4) {
    pool.Advance(n);
    if (WaitFor([&] { return !pool.Working() || done >= n / 2; }) && !pool.Working()) return true;
  }
  return false;
}

TEST(LookaheadPoolTest, AStartThatMeetsNoSlowStorageMakesTheNextOneHarder) {
  LookaheadPool pool(2, 8);
  const WorkEndsBeforeTheTest quiet(pool);
  EXPECT_EQ(pool.SlowItemsToStart(), 2);
  std::atomic<int> done{0};
  for (const int expected : {4, 8}) {
    pool.BeginBatch(100000, [&done](int64_t, const std::atomic<bool>&) { ++done; });
    pool.StartWorking();
    ASSERT_TRUE(AdvanceUntilRest(pool, done));
    EXPECT_EQ(pool.SlowItemsToStart(), expected);
  }
  // A start that meets slow storage sets the count back.
  std::atomic<int> taken{0};
  pool.BeginBatch(100000, [&done, &taken](int64_t, const std::atomic<bool>&) {
    if (taken++ < 3) std::this_thread::sleep_for(LookaheadPool::kSlowItem * 2);
    ++done;
  });
  pool.StartWorking();
  ASSERT_TRUE(AdvanceUntilRest(pool, done));
  EXPECT_EQ(pool.SlowItemsToStart(), 2);
  pool.EndBatch();
}

// Items that each wait for the storage a while: side by side, or one at a
// time as a directory whose lookups the kernel takes in turn. Records how
// many were in work at once after the probe, and the order they began in.
struct Storage {
  explicit Storage(bool oneAtATime) : serial(oneAtATime) {}
  std::atomic<bool> serial;
  std::mutex directory;  // held for each lookup when serial
  std::atomic<int> inWork{0};
  std::atomic<int> mostInWork{0};
  std::mutex orderMutex;
  std::vector<int64_t> order;
  void Lookup(int64_t item) {
    {
      const std::lock_guard<std::mutex> lock(orderMutex);
      order.push_back(item);
    }
    const int now = ++inWork;
    for (int most = mostInWork; now > most && !mostInWork.compare_exchange_weak(most, now);) {
    }
    if (serial.load()) {
      const std::lock_guard<std::mutex> lock(directory);
      std::this_thread::sleep_for(2ms);
    } else {
      std::this_thread::sleep_for(2ms);
    }
    --inWork;
  }
};

TEST(LookaheadPoolTest, StorageThatAnswersSideBySideGetsEveryWorker) {
  // Shared with the work, which may end after the batch.
  const auto storage = std::make_shared<Storage>(false);
  LookaheadPool pool(8, 16);
  pool.StartWorking();
  pool.BeginBatch(200,
                  [storage](int64_t item, const std::atomic<bool>&) { storage->Lookup(item); });
  EXPECT_EQ(pool.ItemsAtOnce(), 1) << "a batch starts one item at a time";
  // Each wait that ends without the change moves the scan on.
  for (int64_t n = 1; n <= 200 && !WaitFor([&] { return pool.ItemsAtOnce() == 8; }, 5s); n += 4) {
    pool.Advance(n);
  }
  EXPECT_EQ(pool.ItemsAtOnce(), 8);
  // The scan stays put: the window fills with items in work side by side.
  ASSERT_TRUE(WaitFor([&] { return storage->mostInWork >= 4; }));
  pool.EndBatch();
}

TEST(LookaheadPoolTest, StorageThatAnswersOneAtATimeGetsItemsInOrderOneAfterTheOther) {
  const auto storage = std::make_shared<Storage>(true);
  const auto done = std::make_shared<std::atomic<int>>(0);
  LookaheadPool pool(8, 64);
  pool.StartWorking();
  pool.BeginBatch(60, [storage, done](int64_t item, const std::atomic<bool>&) {
    storage->Lookup(item);
    ++*done;
  });
  ASSERT_TRUE(WaitFor([&] { return *done == 60; }));
  EXPECT_EQ(pool.ItemsAtOnce(), 1);
  // Only the round of the probe had several in work; after it, each item
  // began once the one before had ended, in the scan's order.
  EXPECT_LE(storage->mostInWork, 4);
  const std::lock_guard<std::mutex> lock(storage->orderMutex);
  ASSERT_EQ(storage->order.size(), 60u);
  for (std::size_t i = 8; i < storage->order.size(); ++i) {
    EXPECT_EQ(storage->order[i], static_cast<int64_t>(i + 1));
  }
  pool.EndBatch();
}

TEST(LookaheadPoolTest, StorageThatTurnsToAnswerSideBySideIsTriedAgain) {
  // Fresh lookups one at a time, then (entries seen before, checked again)
  // side by side: a later round finds it out.
  const auto storage = std::make_shared<Storage>(true);
  const auto done = std::make_shared<std::atomic<int>>(0);
  LookaheadPool pool(8, 16);
  const WorkEndsBeforeTheTest quiet(pool);
  pool.StartWorking();
  pool.BeginBatch(100000, [storage, done](int64_t item, const std::atomic<bool>&) {
    storage->Lookup(item);
    ++*done;
  });
  // The scan follows the workers.
  const auto advanceUntil = [&](auto until) {
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    while (!until() && std::chrono::steady_clock::now() < deadline) {
      pool.Advance(*done);
      std::this_thread::sleep_for(1ms);
    }
    return until();
  };
  ASSERT_TRUE(advanceUntil([&] { return *done > 20; }));
  EXPECT_EQ(pool.ItemsAtOnce(), 1);
  storage->serial = false;
  EXPECT_TRUE(advanceUntil([&] { return pool.ItemsAtOnce() == 8; }));
}

}  // namespace
}  // namespace faprobe
