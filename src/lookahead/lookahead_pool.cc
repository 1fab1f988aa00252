#include "lookahead/lookahead_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace faprobe {

namespace {

// A worker needs little stack: a few paths and a directory listing, which
// live on the heap.
constexpr std::size_t kWorkerStack = std::size_t{256} * 1024;

// Scan items in a row that must have been slow before the workers start:
// one slow item alone is as likely the first listing of a directory. Each
// start that finds the storage fast after all (the scan was slow for
// another reason: a busy machine, a terminal that reads slowly) doubles the
// count for the next start, up to the most; a start that meets slow
// storage sets it back.
constexpr int kSlowItemsToStart = 2;
constexpr int kMostSlowItemsToStart = 64;

// How many items are in work at once. A batch starts with one at a time,
// in order: some storage takes the lookups in one directory one at a time
// (the kernel holds the directory for each), and there a lookup made ahead
// in the wrong order, or one that never comes back, would hold up the
// scan's own. Once a few slow items have been timed alone, a round of
// kRoundItems goes at once: when it takes less than kParallelSpan times a
// lone item, the storage answers them side by side, and every worker may
// take items; otherwise they stay one at a time, in order, for the batch.
constexpr int kLoneItemsToTime = 3;
constexpr int kRoundItems = 4;
constexpr int kParallelSpan = 3;
// Slow items one at a time before the storage is tried with a round again:
// the same storage may take fresh lookups one at a time and the checks of
// entries it has seen before side by side.
constexpr int kSlowItemsBeforeAnotherRound = 64;

struct Batch {
  int64_t count = 0;
  LookaheadWork work;
  std::atomic<bool> stop{false};
};

using Clock = std::chrono::steady_clock;

// What the batch has learnt of its storage: are items taken side by side?
struct Probe {
  enum Stage { kTiming, kRound, kDecided };
  Stage stage = kTiming;
  int lone = 0;  // slow items timed alone
  Clock::duration loneBest = Clock::duration::max();
  int slowSince = 0;               // slow items since the storage was found to take them in turn
  int roundTaken = 0;              // round items started
  int roundLeft = 0;               // round items still in work
  int roundSlow = 0;               // round items that were slow
  Clock::time_point roundFirst{};  // the first round item's start
  Clock::time_point roundLast{};   // the last slow round item's end
};

}  // namespace

// Everything a worker touches, held by the pool and by every worker alike,
// so that a worker that comes back from a long host call after the pool is
// gone still finds it.
struct LookaheadPool::Shared {
  explicit Shared(int64_t itemWindow) : window(itemWindow) {}

  const int64_t window;
  std::mutex mutex;
  std::condition_variable wake;      // workers wait here for items or the end
  bool closing = false;              // the pool is being destroyed
  std::shared_ptr<Batch> batch;      // null between batches
  int64_t next = 1;                  // the next item to start, unless the scan is past it
  std::atomic<int64_t> position{0};  // the item the scan has reached
  int64_t limit = 0;                 // the last item that may be started
  int sleeping = 0;                  // workers waiting on wake
  std::vector<char> inItem;          // per worker: in an item now
  int busy = 0;                      // workers in an item of the current batch
  int atOnce = 1;                    // items of the batch that may be in work at once
  bool probing = true;               // atOnce is found by a probe
  int workers = 0;
  Probe probe;
  int64_t fastInARow = 0;       // items in a row that took less than kSlowItem
  bool metSlowStorage = false;  // an item took kSlowItem or longer since the start
  // Slow scan items in a row that start the workers; written with mutex
  // held, read by the scan's thread without it.
  std::atomic<int> slowItemsToStart{kSlowItemsToStart};
  std::atomic<bool> working{false};  // written with mutex held
};

namespace {

using Shared = LookaheadPool::Shared;

// What a worker thread starts with.
struct WorkerStart {
  std::shared_ptr<Shared> shared;
  std::size_t index = 0;
};

bool CanTake(const Shared& shared) {  // with shared.mutex held
  LookaheadTakeState state;
  state.working = shared.working.load(std::memory_order_relaxed);
  state.inBatch = shared.batch != nullptr && !shared.batch->stop.load(std::memory_order_relaxed);
  state.next = shared.next;
  state.position = shared.position.load(std::memory_order_relaxed);
  state.limit = shared.limit;
  state.count = shared.batch != nullptr ? shared.batch->count : 0;
  state.busy = shared.busy;
  state.atOnce = shared.atOnce;
  // A round is its items alone: none more until it is over.
  state.roundTaken = shared.probing && shared.probe.stage == Probe::kRound &&
                     shared.probe.roundTaken >= kRoundItems;
  return MayTakeLookaheadItem(state);
}

// With shared.mutex held: an item of the current batch has ended.
void NoteProbe(Shared& shared, bool inRound, Clock::time_point started, Clock::time_point ended) {
  Probe& probe = shared.probe;
  const Clock::duration took = ended - started;
  const bool slow = took >= LookaheadPool::kSlowItem;
  if (probe.stage == Probe::kTiming && slow && shared.busy == 0) {
    probe.loneBest = std::min(probe.loneBest, took);
    if (++probe.lone >= kLoneItemsToTime) {
      probe.stage = Probe::kRound;
      probe.roundTaken = probe.roundLeft = probe.roundSlow = 0;
      shared.atOnce = kRoundItems;
      shared.wake.notify_all();
    }
    return;
  }
  if (probe.stage == Probe::kDecided && shared.atOnce == 1 && slow &&
      ++probe.slowSince >= kSlowItemsBeforeAnotherRound) {
    probe.stage = Probe::kTiming;
    probe.lone = kLoneItemsToTime - 1;
    return;
  }
  if (probe.stage != Probe::kRound || !inRound) {
    return;
  }
  if (slow) {
    ++probe.roundSlow;
    probe.roundLast = std::max(probe.roundLast, ended);
  }
  if (--probe.roundLeft > 0 || probe.roundTaken < kRoundItems) {
    return;
  }
  if (probe.roundSlow < 2) {
    // Answered at once: nothing learnt; one more lone item, then a round.
    probe.stage = Probe::kTiming;
    probe.lone = kLoneItemsToTime - 1;
    shared.atOnce = 1;
    return;
  }
  probe.stage = Probe::kDecided;
  probe.slowSince = 0;
  const bool sideBySide = probe.roundLast - probe.roundFirst < probe.loneBest * kParallelSpan;
  shared.atOnce = sideBySide ? shared.workers : 1;
  shared.wake.notify_all();
}

// With shared.mutex held: the storage answers at once after a window's
// worth of fast items, and the workers rest until the scan is slow again.
void NoteItemTime(Shared& shared, std::chrono::steady_clock::duration took) {
  if (took >= LookaheadPool::kSlowItem) {
    shared.fastInARow = 0;
    shared.metSlowStorage = true;
  } else if (++shared.fastInARow >= shared.window &&
             shared.working.load(std::memory_order_relaxed)) {
    shared.working.store(false, std::memory_order_relaxed);
    const int needed = shared.slowItemsToStart.load(std::memory_order_relaxed);
    shared.slowItemsToStart.store(
        shared.metSlowStorage ? kSlowItemsToStart : std::min(needed * 2, kMostSlowItemsToStart),
        std::memory_order_relaxed);
  }
}

void WorkerLoop(Shared& shared, std::size_t index) {
  std::unique_lock<std::mutex> lock(shared.mutex);
  for (;;) {
    while (!shared.closing && !CanTake(shared)) {
      ++shared.sleeping;
      shared.wake.wait(lock);
      --shared.sleeping;
    }
    if (shared.closing) {
      return;
    }
    std::shared_ptr<Batch> batch = shared.batch;
    const int64_t item =
        NextLookaheadItem(shared.next, shared.position.load(std::memory_order_relaxed));
    shared.next = item + 1;
    shared.inItem[index] = 1;
    ++shared.busy;
    const auto started = Clock::now();
    const bool inRound = shared.probing && shared.probe.stage == Probe::kRound &&
                         shared.probe.roundTaken < kRoundItems;
    if (inRound) {
      if (shared.probe.roundTaken++ == 0) shared.probe.roundFirst = started;
      ++shared.probe.roundLeft;
    }
    // One wake passes the news on: the scan wakes one worker when the
    // window moves, and each worker that takes an item wakes the next.
    if (shared.sleeping > 0 && CanTake(shared)) {
      shared.wake.notify_one();
    }
    lock.unlock();
    try {
      batch->work(item, batch->stop);
    } catch (...) {
      // The work only prepares; what it could not do, the scan does itself.
    }
    const auto finished = Clock::now();
    lock.lock();
    shared.inItem[index] = 0;
    // An ended batch says nothing of the storage now, and its items no
    // longer count against the next one's.
    if (batch == shared.batch && !batch->stop.load(std::memory_order_relaxed)) {
      --shared.busy;
      NoteItemTime(shared, finished - started);
      if (shared.probing) NoteProbe(shared, inRound, started, finished);
    }
    lock.unlock();
    batch.reset();  // the last holder of an ended batch lets its work go
    lock.lock();
  }
}

void ThreadMain(void* argument) {
  const std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(argument));
  try {
    WorkerLoop(*start->shared, start->index);
  } catch (...) {
    // A worker that cannot go on just ends; the scan does not need it.
  }
}

}  // namespace

LookaheadPool::LookaheadPool(int workers, int64_t window, Concurrency concurrency)
    : workers_(std::max(workers, 0)),
      window_(std::max<int64_t>(window, 1)),
      shared_(std::make_shared<Shared>(window_)) {
  shared_->workers = workers_;
  windowState_.window = window_;
  shared_->probing = concurrency == Concurrency::kProbed;
  shared_->atOnce = shared_->probing ? 1 : std::max(workers_, 1);
}

LookaheadPool::~LookaheadPool() {
  std::vector<WorkerThread> join;
  std::vector<WorkerThread> leave;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->closing = true;
    if (shared_->batch != nullptr) {
      shared_->batch->stop.store(true, std::memory_order_relaxed);
      shared_->batch.reset();
    }
    // A worker not in an item takes none now and ends at once; one in an
    // item may be in a host call that does not come back for a long time.
    for (std::size_t i = 0; i < threads_.size(); ++i) {
      (shared_->inItem[i] != 0 ? leave : join).push_back(threads_[i]);
    }
  }
  shared_->wake.notify_all();
  for (const WorkerThread thread : join) {
    JoinWorkerThread(thread);
  }
  for (const WorkerThread thread : leave) {
    DetachWorkerThread(thread);
  }
}

int LookaheadPool::SlowItemsToStart() const {
  return shared_->slowItemsToStart.load(std::memory_order_relaxed);
}

bool LookaheadPool::Working() const { return shared_->working.load(std::memory_order_relaxed); }

int LookaheadPool::ItemsInWork() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return static_cast<int>(std::count(shared_->inItem.begin(), shared_->inItem.end(), 1));
}

int LookaheadPool::ItemsAtOnce() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->atOnce;
}

int LookaheadPool::WaitingWorkers() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->sleeping;
}

void LookaheadPool::MakeThreads() {
  // The workers start with every signal blocked (host/thread.h), so that
  // a signal for the process always goes to the main thread, whose handler
  // notes it for the scan.
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->inItem.assign(static_cast<std::size_t>(workers_), 0);
  }
  threads_.reserve(static_cast<std::size_t>(workers_));
  for (int i = 0; i < workers_; ++i) {
    auto start = std::make_unique<WorkerStart>(WorkerStart{shared_, threads_.size()});
    WorkerThread thread;
    if (!StartWorkerThread(&ThreadMain, start.get(), kWorkerStack, LookaheadPool::kThreadName,
                           thread)) {
      break;  // fewer workers; the scan does not depend on them
    }
    (void)start.release();  // the thread owns it now
    threads_.push_back(thread);
  }
}

void LookaheadPool::BeginBatch(int64_t count, LookaheadWork work) {
  if (workers_ == 0) {
    return;
  }
  EndBatch();
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->batch = std::make_shared<Batch>();
    shared_->batch->count = count;
    shared_->batch->work = std::move(work);
    shared_->next = 1;
    shared_->position.store(0, std::memory_order_relaxed);
    shared_->limit = BeginLookaheadWindow(windowState_, std::chrono::steady_clock::now());
    // Items of an ended batch that are still in work are not counted, and
    // what the storage of this batch does is found afresh.
    shared_->busy = 0;
    shared_->probe = Probe{};
    shared_->atOnce = shared_->probing ? 1 : workers_;
    wake = shared_->working.load(std::memory_order_relaxed) && shared_->sleeping > 0;
  }
  if (wake) {
    shared_->wake.notify_all();
  }
}

void LookaheadPool::StartWorking() {
  if (workers_ == 0) {
    return;
  }
  if (threads_.empty()) {
    MakeThreads();
  }
  const int64_t limit =
      StartLookaheadWindow(windowState_, shared_->position.load(std::memory_order_relaxed),
                           std::chrono::steady_clock::now());
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->working.store(true, std::memory_order_relaxed);
    shared_->fastInARow = 0;
    shared_->metSlowStorage = false;
    shared_->limit = limit;
  }
  shared_->wake.notify_all();
}

void LookaheadPool::Advance(int64_t position) {
  if (workers_ == 0) {
    return;
  }
  Shared& shared = *shared_;
  shared.position.store(position, std::memory_order_relaxed);
  const LookaheadStep step = AdvanceLookaheadWindow(
      windowState_, position, shared.working.load(std::memory_order_relaxed),
      shared.slowItemsToStart.load(std::memory_order_relaxed), std::chrono::steady_clock::now());
  if (step.kind == LookaheadStep::kStartWorking) {
    StartWorking();
  } else if (step.kind == LookaheadStep::kMoveWindow) {
    MoveLimit(step.limit);
  }
}

void LookaheadPool::MoveLimit(int64_t limit) {
  Shared& shared = *shared_;
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.limit = limit;
    wake = shared.sleeping > 0;
  }
  if (wake) {
    shared.wake.notify_one();
  }
}

void LookaheadPool::EndBatch() {
  if (workers_ == 0) {
    return;
  }
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  if (shared_->batch == nullptr) {
    return;
  }
  shared_->batch->stop.store(true, std::memory_order_relaxed);
  shared_->batch.reset();  // workers still in an item hold it until they come back
}

}  // namespace faprobe
