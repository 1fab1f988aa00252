// Worker threads on Linux: POSIX threads, each named by
// pthread_setname_np in the form Linux takes (the thread, then its name).
#include <pthread.h>
#include <signal.h>

#include <memory>

#include "host/thread.h"

namespace faprobe {

namespace {

struct Start {
  void (*main)(void*);
  void* argument;
  const char* name;
};

void* Run(void* start) {
  const std::unique_ptr<Start> taken(static_cast<Start*>(start));
  pthread_setname_np(pthread_self(), taken->name);
  taken->main(taken->argument);
  return nullptr;
}

}  // namespace

bool StartWorkerThread(void (*main)(void*), void* argument, std::size_t stackBytes,
                       const char* name, WorkerThread& thread) {
  // The thread starts with every signal blocked; the caller's own mask is
  // given back at once.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_attr_t attributes;
  const bool haveAttributes = pthread_attr_init(&attributes) == 0;
  if (haveAttributes) pthread_attr_setstacksize(&attributes, stackBytes);
  auto start = std::make_unique<Start>(Start{main, argument, name});
  pthread_t made{};
  const bool started =
      pthread_create(&made, haveAttributes ? &attributes : nullptr, &Run, start.get()) == 0;
  if (started) {
    (void)start.release();  // the thread owns it now
    thread.id = static_cast<uintptr_t>(made);
  }
  if (haveAttributes) pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

void JoinWorkerThread(WorkerThread thread) {
  pthread_join(static_cast<pthread_t>(thread.id), nullptr);
}

void DetachWorkerThread(WorkerThread thread) { pthread_detach(static_cast<pthread_t>(thread.id)); }

}  // namespace faprobe
