// A clock whose time the test sets: it stands still until the test (or the
// work a test hands to the code, on any thread) moves it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/clock.h"

namespace faprobe::test {

class ManualClock final : public Clock {
 public:
  // Any moments will do; the monotonic one is far from 0 so that a time
  // taken before it by mistake shows as a large difference.
  static constexpr int64_t kFirstMonotonic = int64_t{1'000'000} * 1'000'000'000;
  static constexpr int64_t kFirstWall = int64_t{1'000'000'000} * 1'000'000'000;  // 2001-09-09

  int64_t Wall() const override { return wall_.load(); }
  int64_t Monotonic() const override { return monotonic_.load(); }

  // Both clocks move on by `by` (not backwards).
  void Advance(std::chrono::nanoseconds by) {
    monotonic_ += by.count();
    wall_ += by.count();
  }
  // The wall clock shows `nanoseconds` since 1970 UTC; the monotonic one
  // stays where it is.
  void SetWall(int64_t nanoseconds) { wall_ = nanoseconds; }

 private:
  std::atomic<int64_t> monotonic_{kFirstMonotonic};
  std::atomic<int64_t> wall_{kFirstWall};
};

}  // namespace faprobe::test
