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
// A batch starts with one item in work at a time, taken in order. Some
// storage takes the lookups in one directory one at a time (the kernel
// holds the directory for each lookup); there the workers' lookups must go
// in the scan's order, one after the other, so that each record before the
// one in work is looked up already, and a lookup that never comes back
// holds up nothing the scan needs before that record. Once a few slow items
// were timed alone, a round of several at once shows whether the storage
// answers side by side; then every worker takes items.
//
// On storage that answers at once the workers would only cost the scan
// time, so they work only while the storage is slow. They are started when
// two items in a row have kept the scan kLookaheadSlowItem or longer (the time from
// one Advance to the next), and they stop again, holding the batch, after a
// window's worth of items in a row that each took them less than that. A
// start that finds no slow item needs twice as many slow scan items in a
// row the next time (up to 64), so a scan slowed by something else than its
// storage does not keep waking them. The threads themselves are made the
// first time they are needed.
//
// The window is bounded in time as well as in items: items are started no
// further ahead than the scan, at its pace of the last moves, reaches in
// kLookaheadLeadTime. Storage that keeps what it has looked up for a short time
// only (a share's cache of entries and attributes) has forgotten an item
// done long before the scan gets there, and the scan would wait for the
// lookup again, more slowly still behind the workers' lookups further on.
//
// What the workers do next (which item a worker takes, whether it may
// take one, how many at once, when they rest) and where the window reaches
// as the scan moves are decided by lookahead/lookahead_policy.h, given the
// pool's state and the clock the pool is given; the pool keeps the state
// and the threads, and does what the policy says.
//
// The pool is used from one thread only (the scan's). Ending a batch, and
// destroying the pool, never wait for a worker that is in an item: no new
// item is started, and an item in work stops at its next look at the flag,
// after the host call it is in, however long that call takes (a lookup on
// a share whose server has gone away may take minutes). The state the
// workers use is shared with them, so a worker that comes back late finds
// it still there. The destructor joins every worker that is not in an item
// (those end at once) and leaves the others to end by themselves: no thread
// of the pool outlives the pool but one that was in a host call then.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/clock.h"
#include "host/thread.h"
#include "lookahead/lookahead_policy.h"

namespace faprobe {

// Work for item `item` of the current batch. `stop` turns true when the
// batch is ended or the pool destroyed; the work should look at it between
// its steps and return soon after.
using LookaheadWork = std::function<void(int64_t item, const std::atomic<bool>& stop)>;

class LookaheadPool {
 public:
  // The name each worker thread gets, as ps and top show it.
  static constexpr const char* kThreadName = "faprobe-ahead";

  // How many items may be in work at once.
  enum class Concurrency {
    kProbed,  // one at a time, in order, until a round of items shows the
              // storage takes them side by side (see lookahead_pool.cc)
    kAll,     // one per worker from the start
  };

  // Up to `workers` threads (none when 0 or less: every call then does
  // nothing), each taking items at most `window` items ahead of the scan.
  // The times the policy goes by are read from `clock`, which must outlive
  // every worker (the host's clock does).
  LookaheadPool(int workers, int64_t window, Concurrency concurrency = Concurrency::kProbed,
                const Clock& clock = HostClock());
  ~LookaheadPool();
  LookaheadPool(const LookaheadPool&) = delete;
  LookaheadPool& operator=(const LookaheadPool&) = delete;

  // The number of workers the pool may have.
  int Workers() const { return workers_; }
  // The number of worker threads made so far.
  int Threads() const { return static_cast<int>(threads_.size()); }
  // Slow scan items in a row that start the workers now.
  int SlowItemsToStart() const;
  // Whether the workers take items now.
  bool Working() const;
  // How many items of the batch may be in work at once now.
  int ItemsAtOnce() const;
  // Workers in an item now, of this batch or of one ended before.
  int ItemsInWork() const;
  // Workers that wait for an item to take: all of them once the batch has
  // none they may start (the window is used up, or they rest) and no item
  // is in work.
  int WaitingWorkers() const;
  // Whether nothing happens in the pool until the scan moves, a batch
  // begins or ends, or an item in work comes back: no worker may take an
  // item, `inItems` workers are in one, and every other worker made waits
  // for one. For tests, which wait for it instead of for time to pass.
  bool Settled(int inItems = 0) const;

  // Starts a batch of items 1 to `count`, done by `work`. A batch still
  // running is ended first.
  void BeginBatch(int64_t count, LookaheadWork work);

  // The scan has reached item `position` (from 1): items up to and with it
  // are no longer started, and items up to position + window may be.
  void Advance(int64_t position);

  // Sets the workers to work now, as a slow scan does; makes the threads
  // when they are not made yet.
  void StartWorking();

  // Ends the current batch: no item of it is started any more, and its
  // items in work see their stop flag turn true. Returns at once, without
  // waiting for them; what the work holds must be its own (shared with it),
  // since the work may end after the call. Does nothing without a batch.
  void EndBatch();

  struct Shared;  // what the workers share with the pool; only lookahead_pool.cc knows it

 private:
  void MakeThreads();

  const int workers_;
  const int64_t window_;
  const Clock& clock_;
  std::vector<WorkerThread> threads_;
  std::shared_ptr<Shared> shared_;

  // Lets items up to `limit` be started, and wakes a worker if one waits.
  void MoveLimit(int64_t limit);

  LookaheadWindow windowState_;  // kept by the scan's thread only
};

}  // namespace faprobe
