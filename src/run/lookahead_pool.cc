#include "run/lookahead_pool.h"

#include <signal.h>

#include <algorithm>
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

}  // namespace

LookaheadPool::LookaheadPool(int workers, int64_t window)
    : workers_(std::max(workers, 0)), window_(std::max<int64_t>(window, 1)) {}

LookaheadPool::~LookaheadPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    if (batch_ != nullptr) {
      batch_->stop.store(true, std::memory_order_relaxed);
    }
  }
  wake_.notify_all();
  for (pthread_t thread : threads_) {
    pthread_join(thread, nullptr);
  }
}

void LookaheadPool::MakeThreads() {
  // The workers start with every signal blocked, so that a signal for the
  // process always goes to the main thread, whose handler notes it for the
  // scan. The main thread's own mask is given back at once.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_attr_t attributes;
  const bool haveAttributes = pthread_attr_init(&attributes) == 0;
  if (haveAttributes) {
    pthread_attr_setstacksize(&attributes, kWorkerStack);
  }
  threads_.reserve(static_cast<std::size_t>(workers_));
  for (int i = 0; i < workers_; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, haveAttributes ? &attributes : nullptr, &LookaheadPool::ThreadMain,
                       this) != 0) {
      break;  // fewer workers; the scan does not depend on them
    }
    threads_.push_back(thread);
  }
  if (haveAttributes) {
    pthread_attr_destroy(&attributes);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void* LookaheadPool::ThreadMain(void* pool) {
  pthread_setname_np(pthread_self(), kThreadName);
  try {
    static_cast<LookaheadPool*>(pool)->WorkerLoop();
  } catch (...) {
    // A worker that cannot go on just ends; the scan does not need it.
  }
  return nullptr;
}

bool LookaheadPool::CanTake() const {
  if (!working_.load(std::memory_order_relaxed) || batch_ == nullptr ||
      batch_->stop.load(std::memory_order_relaxed)) {
    return false;
  }
  const int64_t item = std::max(next_, position_.load(std::memory_order_relaxed) + 1);
  return item <= std::min(limit_, batch_->count);
}

void LookaheadPool::NoteItemTime(std::chrono::steady_clock::duration took) {
  if (took >= kSlowItem) {
    fastInARow_ = 0;
    metSlowStorage_ = true;
  } else if (++fastInARow_ >= window_ && working_.load(std::memory_order_relaxed)) {
    // The storage answers at once: the workers rest until the scan is slow
    // again.
    working_.store(false, std::memory_order_relaxed);
    const int needed = slowItemsToStart_.load(std::memory_order_relaxed);
    slowItemsToStart_.store(
        metSlowStorage_ ? kSlowItemsToStart : std::min(needed * 2, kMostSlowItemsToStart),
        std::memory_order_relaxed);
  }
}

void LookaheadPool::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!closing_ && !CanTake()) {
      ++sleeping_;
      wake_.wait(lock);
      --sleeping_;
    }
    if (closing_) {
      return;
    }
    std::shared_ptr<Batch> batch = batch_;
    const int64_t item = std::max(next_, position_.load(std::memory_order_relaxed) + 1);
    next_ = item + 1;
    ++busy_;
    // One wake passes the news on: the scan wakes one worker when the
    // window moves, and each worker that takes an item wakes the next.
    if (sleeping_ > 0 && CanTake()) {
      wake_.notify_one();
    }
    lock.unlock();
    const auto started = std::chrono::steady_clock::now();
    try {
      batch->work(item, batch->stop);
    } catch (...) {
      // The work only prepares; what it could not do, the scan does itself.
    }
    const auto took = std::chrono::steady_clock::now() - started;
    batch.reset();
    lock.lock();
    NoteItemTime(took);
    if (--busy_ == 0) {
      idle_.notify_all();
    }
  }
}

int LookaheadPool::WaitingWorkers() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return sleeping_;
}

void LookaheadPool::BeginBatch(int64_t count, LookaheadWork work) {
  if (workers_ == 0) {
    return;
  }
  EndBatch();
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch_ = std::make_shared<Batch>();
    batch_->count = count;
    batch_->work = std::move(work);
    next_ = 1;
    position_.store(0, std::memory_order_relaxed);
    limit_ = window_;
    wake = working_.load(std::memory_order_relaxed) && sleeping_ > 0;
  }
  moveAt_ = std::max<int64_t>(window_ / 2, 1);
  lastAdvance_ = std::chrono::steady_clock::now();
  slowInARow_ = 0;
  if (wake) {
    wake_.notify_all();
  }
}

void LookaheadPool::StartWorking() {
  if (workers_ == 0) {
    return;
  }
  if (threads_.empty()) {
    MakeThreads();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    working_.store(true, std::memory_order_relaxed);
    fastInARow_ = 0;
    metSlowStorage_ = false;
    limit_ = position_.load(std::memory_order_relaxed) + window_;
  }
  moveAt_ = position_.load(std::memory_order_relaxed) + std::max<int64_t>(window_ / 2, 1);
  wake_.notify_all();
}

void LookaheadPool::Advance(int64_t position) {
  if (workers_ == 0) {
    return;
  }
  position_.store(position, std::memory_order_relaxed);
  if (!working_.load(std::memory_order_relaxed)) {
    // Resting: the scan's own pace tells when the storage has turned slow.
    const auto now = std::chrono::steady_clock::now();
    slowInARow_ = now - lastAdvance_ >= kSlowItem ? slowInARow_ + 1 : 0;
    lastAdvance_ = now;
    if (slowInARow_ >= slowItemsToStart_.load(std::memory_order_relaxed)) {
      slowInARow_ = 0;
      StartWorking();
    }
    return;
  }
  if (position < moveAt_) {
    return;
  }
  // Half the window has been used: move it, and wake a worker if one waits.
  moveAt_ = position + std::max<int64_t>(window_ / 2, 1);
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    limit_ = position + window_;
    wake = sleeping_ > 0;
  }
  if (wake) {
    wake_.notify_one();
  }
  // When the workers come to rest, the scan's pace is measured from here.
  lastAdvance_ = std::chrono::steady_clock::now();
}

void LookaheadPool::EndBatch() {
  if (workers_ == 0) {
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (batch_ == nullptr) {
    return;
  }
  batch_->stop.store(true, std::memory_order_relaxed);
  batch_.reset();
  idle_.wait(lock, [this] { return busy_ == 0; });
}

}  // namespace faprobe
