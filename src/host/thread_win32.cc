#include <windows.h>

#include <memory>

#include "host/thread.h"

namespace faprobe {

namespace {

struct Start {
  void (*main)(void*);
  void* argument;
};

DWORD WINAPI Run(void* start) {
  const std::unique_ptr<Start> taken(static_cast<Start*>(start));
  taken->main(taken->argument);
  return 0;
}

}  // namespace

bool StartWorkerThread(void (*main)(void*), void* argument, std::size_t stackBytes,
                       const char* /*name*/, WorkerThread& thread) {
  // The console's control handler runs on a thread the system makes, so a
  // worker has no signal to block.
  auto start = std::make_unique<Start>(Start{main, argument});
  HANDLE made = CreateThread(nullptr, stackBytes, &Run, start.get(),
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (made == nullptr) return false;
  (void)start.release();  // the thread owns it now
  thread.id = reinterpret_cast<uintptr_t>(made);
  return true;
}

void JoinWorkerThread(WorkerThread thread) {
  const auto handle = reinterpret_cast<HANDLE>(thread.id);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
}

void DetachWorkerThread(WorkerThread thread) { CloseHandle(reinterpret_cast<HANDLE>(thread.id)); }

}  // namespace faprobe
