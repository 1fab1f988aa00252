#include <windows.h>

#include <ctime>

#include "host/clock.h"
#include "host/signals_win32.h"

namespace faprobe {

namespace {

// FILETIME counts 100 ns ticks since 1601-01-01 UTC.
constexpr int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;

}  // namespace

int64_t WallClockNanoseconds() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return (ticks - kTicksFrom1601To1970) * 100;
}

int64_t MonotonicNanoseconds() {
  // The counter's frequency is fixed when the system starts: asked once.
  static const int64_t perSecond = [] {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<int64_t>(frequency.QuadPart);
  }();
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return count.QuadPart / perSecond * 1'000'000'000 +
         count.QuadPart % perSecond * 1'000'000'000 / perSecond;
}

int64_t CoarseMonotonicNanoseconds() { return static_cast<int64_t>(GetTickCount64()) * 1'000'000; }

void PauseUnlessStopped(int64_t nanoseconds) {
  // Waits in whole milliseconds, so 1'500'000 ns becomes 1 ms.
  WaitForSingleObject(StopNoticeEvent(), static_cast<DWORD>(nanoseconds / 1'000'000));
}

bool LocalTimeOf(int64_t seconds, LocalTime& local) {
  const __time64_t moment = seconds;
  std::tm parts{};
  if (_localtime64_s(&parts, &moment) != 0) return false;
  // The same fields read as UTC give the moment local time shows; the
  // difference is the offset in force then.
  std::tm asUtc = parts;
  // Works on a copy, since _mkgmtime64 may rewrite the fields. Five hours west, shown is 18'000
  // less than moment, so the offset is -18'000.
  const __time64_t shown = _mkgmtime64(&asUtc);
  local = {parts.tm_year + 1900,
           parts.tm_mon + 1,
           parts.tm_mday,
           parts.tm_hour,
           parts.tm_min,
           parts.tm_sec,
           static_cast<long>(shown - moment)};
  return true;
}

}  // namespace faprobe
