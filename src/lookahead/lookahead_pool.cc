#include "lookahead/lookahead_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace faprobe {

namespace {

// A worker needs little stack: a few paths and a directory listing, which
// live on the heap.
constexpr std::size_t kWorkerStack = std::size_t{256} * 1024;

struct Batch {
  LookaheadWork work;
  std::atomic<bool> stop{false};
};

}  // namespace

// Everything a worker touches, held by the pool and by every worker alike,
// so that a worker that comes back from a long host call after the pool is
// gone still finds it.
struct LookaheadPool::Shared {
  Shared(const Clock& timeSource, int workers, int64_t window, bool probing) : clock(timeSource) {
    state.workers = workers;
    state.window = window;
    state.probing = probing;
    state.atOnce = probing ? 1 : std::max(workers, 1);
  }

  const Clock& clock;
  std::mutex mutex;
  std::condition_variable wake;      // workers wait here for items or the end
  bool closing = false;              // the pool is being destroyed
  std::shared_ptr<Batch> batch;      // null between batches
  std::atomic<int64_t> position{0};  // the item the scan has reached
  int sleeping = 0;                  // workers waiting on wake
  std::vector<char> inItem;          // per worker: in an item now
  LookaheadState state;              // what the policy decides by
  // What the scan's thread reads of the state without the mutex; written
  // with it held, after each change of the state.
  std::atomic<int> slowItemsToStart{kLookaheadSlowItemsToStart};
  std::atomic<bool> working{false};

  void Publish() {  // with mutex held
    working.store(state.working, std::memory_order_relaxed);
    slowItemsToStart.store(state.slowItemsToStart, std::memory_order_relaxed);
  }
};

namespace {

using Shared = LookaheadPool::Shared;

// What a worker thread starts with.
struct WorkerStart {
  std::shared_ptr<Shared> shared;
  std::size_t index = 0;
};

bool CanTake(const Shared& shared) {  // with shared.mutex held
  return MayTakeLookaheadItem(shared.state, shared.position.load(std::memory_order_relaxed));
}

// Wakes as many sleeping workers as may take an item now, one each: all of
// them with one call when there are items enough. With mutex held, so that
// no worker woken here waits again before the last is woken.
void WakeTakers(Shared& shared) {
  const int64_t items =
      LookaheadItemsToTake(shared.state, shared.position.load(std::memory_order_relaxed));
  if (items >= shared.sleeping) {
    if (shared.sleeping > 0) shared.wake.notify_all();
    return;
  }
  for (int64_t i = 0; i < items; ++i) {
    shared.wake.notify_one();
  }
}

void WorkerLoop(Shared& shared, std::size_t index) {
  std::unique_lock<std::mutex> lock(shared.mutex);
  // The end of the worker's last item, when it goes on to the next at once.
  std::optional<LookaheadTime> goingOn;
  for (;;) {
    while (!shared.closing && !CanTake(shared)) {
      goingOn.reset();
      ++shared.sleeping;
      shared.wake.wait(lock);
      --shared.sleeping;
    }
    if (shared.closing) {
      return;
    }
    std::shared_ptr<Batch> batch = shared.batch;
    const int64_t position = shared.position.load(std::memory_order_relaxed);
    LookaheadTake take = goingOn ? TakeLookaheadItem(shared.state, position, *goingOn)
                                 : TakeLookaheadItem(shared.state, position, shared.clock);
    shared.inItem[index] = 1;
    lock.unlock();
    try {
      batch->work(take.item, batch->stop);
    } catch (...) {
      // The work only prepares; what it could not do, the scan does itself.
    }
    FinishLookaheadItem(take, shared.clock);
    goingOn = take.ended;
    lock.lock();
    // An ended batch says nothing of the storage now, and its items no
    // longer count against the next one's.
    if (batch == shared.batch && !batch->stop.load(std::memory_order_relaxed)) {
      if (EndLookaheadItem(shared.state, take)) {
        WakeTakers(shared);
      }
      shared.Publish();
    }
    shared.inItem[index] = 0;
    if (batch.use_count() > 1) {
      continue;  // the pool or another worker still holds the batch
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

LookaheadPool::LookaheadPool(int workers, int64_t window, Concurrency concurrency,
                             const Clock& clock)
    : workers_(std::max(workers, 0)),
      window_(std::max<int64_t>(window, 1)),
      clock_(clock),
      shared_(
          std::make_shared<Shared>(clock, workers_, window_, concurrency == Concurrency::kProbed)) {
  windowState_.window = window_;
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
      shared_->state.inBatch = false;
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
  return shared_->state.atOnce;
}

int LookaheadPool::WaitingWorkers() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->sleeping;
}

bool LookaheadPool::Settled(int inItems) const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  const int working =
      static_cast<int>(std::count(shared_->inItem.begin(), shared_->inItem.end(), 1));
  return working == inItems && shared_->sleeping == Threads() - inItems && !CanTake(*shared_);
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
    shared_->batch->work = std::move(work);
    shared_->position.store(0, std::memory_order_relaxed);
    BeginLookaheadBatch(shared_->state, count, BeginLookaheadWindow(windowState_, clock_));
    wake = shared_->state.working && shared_->sleeping > 0;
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
      StartLookaheadWindow(windowState_, shared_->position.load(std::memory_order_relaxed), clock_);
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    StartLookaheadWork(shared_->state, limit);
    shared_->Publish();
  }
  shared_->wake.notify_all();
}

void LookaheadPool::Advance(int64_t position) {
  if (workers_ == 0) {
    return;
  }
  Shared& shared = *shared_;
  shared.position.store(position, std::memory_order_relaxed);
  const LookaheadStep step =
      AdvanceLookaheadWindow(windowState_, position, shared.working.load(std::memory_order_relaxed),
                             shared.slowItemsToStart.load(std::memory_order_relaxed), clock_);
  if (step.kind == LookaheadStep::kStartWorking) {
    StartWorking();
  } else if (step.kind == LookaheadStep::kMoveWindow) {
    MoveLimit(step.limit);
  }
}

void LookaheadPool::MoveLimit(int64_t limit) {
  Shared& shared = *shared_;
  const std::lock_guard<std::mutex> lock(shared.mutex);
  shared.state.limit = limit;
  WakeTakers(shared);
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
  shared_->state.inBatch = false;
}

}  // namespace faprobe
