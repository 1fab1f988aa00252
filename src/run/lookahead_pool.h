// LookaheadPool: a few worker threads that work through the items of a
// batch (the records of one area database, numbered from 1) ahead of the
// scan, never more than a window of items ahead of the item the scan has
// reached.
//
// The workers only prepare: what they do must not matter to the scan, and
// nothing they do may fail the run. So an item's work gets a stop flag to
// look at between its steps, and whatever it throws is dropped. All signals
// are blocked in the workers, so only the main thread sees SIGINT, SIGTERM,
// SIGHUP and SIGWINCH and handles the terminal.
//
// On storage that answers at once the workers would only cost the scan
// time, so they work only while the storage is slow. They are started when
// two items in a row have kept the scan kSlowItem or longer (the time from
// one Advance to the next), and they stop again, holding the batch, after a
// window's worth of items in a row that each took them less than that. A
// start that finds no slow item needs twice as many slow scan items in a
// row the next time (up to 64), so a scan slowed by something else than its
// storage does not keep waking them. The threads themselves are made the
// first time they are needed.
//
// The pool is used from one thread only (the scan's). Ending a batch, and
// destroying the pool, stop the workers at once: no new item is started,
// and the call returns as soon as the items in work have given up (an item
// stops at its next look at the flag, after the host call it is in). The
// destructor joins every worker, so no thread outlives the pool, whichever
// way the run leaves the scope that holds it.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace faprobe {

// Work for item `item` of the current batch. `stop` turns true when the
// batch is ended or the pool destroyed; the work should look at it between
// its steps and return soon after.
using LookaheadWork = std::function<void(int64_t item, const std::atomic<bool>& stop)>;

class LookaheadPool {
 public:
  // The name each worker thread gets, as ps and top show it.
  static constexpr const char* kThreadName = "faprobe-ahead";
  // An item that takes this long has waited for the storage.
  static constexpr std::chrono::microseconds kSlowItem{100};

  // Up to `workers` threads (none when 0 or less: every call then does
  // nothing), each taking items at most `window` items ahead of the scan.
  LookaheadPool(int workers, int64_t window);
  ~LookaheadPool();
  LookaheadPool(const LookaheadPool&) = delete;
  LookaheadPool& operator=(const LookaheadPool&) = delete;

  // The number of workers the pool may have.
  int Workers() const { return workers_; }
  // The number of worker threads made so far.
  int Threads() const { return static_cast<int>(threads_.size()); }
  // Slow scan items in a row that start the workers now.
  int SlowItemsToStart() const { return slowItemsToStart_.load(std::memory_order_relaxed); }
  // Whether the workers take items now.
  bool Working() const { return working_.load(std::memory_order_relaxed); }
  // Workers that wait for an item to take: all of them once the batch has
  // none they may start (the window is used up, or they rest) and the items
  // in work are done.
  int WaitingWorkers();

  // Starts a batch of items 1 to `count`, done by `work`. A batch still
  // running is ended first.
  void BeginBatch(int64_t count, LookaheadWork work);

  // The scan has reached item `position` (from 1): items up to and with it
  // are no longer started, and items up to position + window may be.
  void Advance(int64_t position);

  // Sets the workers to work now, as a slow scan does; makes the threads
  // when they are not made yet.
  void StartWorking();

  // Ends the current batch: no item of it is started any more, and the call
  // returns once no worker is in one. Does nothing without a batch.
  void EndBatch();

 private:
  struct Batch {
    int64_t count = 0;
    LookaheadWork work;
    std::atomic<bool> stop{false};
  };

  static void* ThreadMain(void* pool);
  void MakeThreads();
  void WorkerLoop();
  bool CanTake() const;                                         // with mutex_ held
  void NoteItemTime(std::chrono::steady_clock::duration took);  // with mutex_ held

  const int workers_;
  const int64_t window_;
  std::vector<pthread_t> threads_;

  std::mutex mutex_;
  std::condition_variable wake_;      // workers wait here for items or the end
  std::condition_variable idle_;      // EndBatch waits here for items in work
  bool closing_ = false;              // the pool is being destroyed
  std::shared_ptr<Batch> batch_;      // null between batches
  int64_t next_ = 1;                  // the next item to start, unless the scan is past it
  std::atomic<int64_t> position_{0};  // the item the scan has reached
  int64_t limit_ = 0;                 // the last item that may be started
  int busy_ = 0;                      // workers in an item
  int sleeping_ = 0;                  // workers waiting on wake_
  int64_t fastInARow_ = 0;            // items in a row that took less than kSlowItem
  bool metSlowStorage_ = false;       // an item took kSlowItem or longer since the start
  // Slow scan items in a row that start the workers; written with mutex_
  // held, read by the scan's thread without it.
  std::atomic<int> slowItemsToStart_{2};
  std::atomic<bool> working_{false};  // written with mutex_ held

  // Kept by the scan's thread only.
  int64_t moveAt_ = 0;  // the position at which the window is moved next
  std::chrono::steady_clock::time_point lastAdvance_{};
  int slowInARow_ = 0;  // scan items in a row that took kSlowItem or longer
};

}  // namespace faprobe
