// Worker threads of the host's own kind, for the lookahead: a small stack,
// a name, and every signal blocked in them, so that a signal for the
// process always goes to the main thread, whose handler notes it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace faprobe {

struct WorkerThread {
  uintptr_t id = 0;
};

// Starts `main(argument)` on a new thread with `stackBytes` of stack,
// named `name`; false when no thread could be made (then `main` never runs).
bool StartWorkerThread(void (*main)(void*), void* argument, std::size_t stackBytes,
                       const char* name, WorkerThread& thread);
// Waits for the thread to end.
void JoinWorkerThread(WorkerThread thread);
// Lets the thread end by itself, unwaited for.
void DetachWorkerThread(WorkerThread thread);

}  // namespace faprobe
