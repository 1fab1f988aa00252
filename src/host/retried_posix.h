// Host calls that a signal can interrupt: a share that honours interrupts
// fails a call that waits for its server with EINTR when a signal comes,
// though the signal asks for no error. The call is made again, and the run
// ends by the signal at its next safe point, as it does after any other
// call.
#pragma once

#include <cerrno>
#include <type_traits>

namespace faprobe {

inline bool AlwaysAgain() { return true; }

// `call` fails with errno set by returning -1, or a null pointer where it
// returns a pointer. Interrupted, it is made again while `again()`, asked
// after each interruption, says so: a read of the keyboard gives up once a
// terminating signal is pending. errno stays as the last call set it.
template <typename Call, typename Again = bool (*)()>
auto Retried(Call call, Again again = AlwaysAgain) {
  for (;;) {
    errno = 0;
    const auto result = call();
    bool failed = false;
    if constexpr (std::is_pointer_v<decltype(result)>) {
      failed = result == nullptr;
    } else {
      failed = result == -1;
    }
    if (!failed || errno != EINTR || !again()) return result;
  }
}

}  // namespace faprobe
