/* A model of cold storage, preloaded (LD_PRELOAD) into the program that the
 * benchmark times: a board on a network share, or on a disk just after a
 * reboot, where every lookup of a path waits for the storage once.
 *
 *   COLD_STORAGE_ROOT=dir       the board: paths equal to dir or below it
 *                               are cold, every other path is left alone
 *   COLD_STORAGE_DELAY_US=n     what the first touch of a path waits, in
 *                               microseconds (default 1000)
 *   COLD_STORAGE_LOG=file       at the end of the process, one line
 *                               appended to this file:
 *                                 fills F waits W inflight I threads T names N
 *                               F paths filled, W touches that waited for
 *                               a fill in flight, I the most fills in
 *                               flight at once, T the threads the process
 *                               still has as it ends (1 when every other
 *                               thread was joined), N the names of those
 *                               other than the one that ends it, with a
 *                               comma between them ("-" for none); then
 *                                 incall K hung H
 *                               K the threads among those inside a call
 *                               of the model (a host call), H the fills of
 *                               the hung name still in flight. Before it
 *                               logs, the model waits up to 2 s for every
 *                               other thread but those in a hung fill to
 *                               end, so that a thread on its way out (after
 *                               a fill of the delay) is not counted as
 *                               left behind.
 *   COLD_STORAGE_HANG=name      the fill of any path whose last name is
 *                               this waits COLD_STORAGE_HANG_US (default
 *                               30 s) instead of the delay: a file on a
 *                               server that has stopped answering
 *   COLD_STORAGE_HANG_NOTE=file created when such a fill begins
 *   COLD_STORAGE_SIGNAL_AT=name the first touch by the main thread of a path
 *                               whose last name is this sends the process
 *                               COLD_STORAGE_SIGNAL (default SIGTERM); with
 *                               COLD_STORAGE_SIGNAL_AFTER_HANG=1 only once
 *                               a fill of the hung name is in flight (or
 *                               after 10 s): a key or a signal that comes
 *                               while another thread waits for the hung
 *                               file
 *
 * A touch is a call of the stat family (stat, lstat, fstatat, statx),
 * open, openat, access or opendir on a path. The first touch of each path
 * fills it: it waits the delay, then makes the call. A touch of a path whose
 * fill is in flight waits for that same fill to end, as a second reader of
 * a block that is on its way from the storage waits for it. Every later
 * touch of the path is free. A path that does not exist is filled like any
 * other (a network file system caches "not there" too), and the fill is per
 * path, whatever the call: a stat fills the path for a later open or
 * listing of it. Paths relative to the working directory or to a directory
 * descriptor are made absolute first, so each path has one key; "." and
 * repeated "/" are dropped, ".." is kept as written.
 *
 * Reads and writes through an open descriptor are not delayed: the model is
 * of name lookups, which is what a scan waits for. The delay runs outside
 * the model's lock, so fills of different paths go on at the same time, as
 * requests to a network server do.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum { kFilling = 1, kFilled = 2 };

typedef int (*OpenatFnForNote)(int, const char *, int, ...);

struct Entry {
  char *path; /* NULL for a free slot */
  int state;
};

static pthread_once_t once = PTHREAD_ONCE_INIT;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t filled = PTHREAD_COND_INITIALIZER;
static char root[PATH_MAX];
static size_t rootLength;
static long delayMicroseconds = 1000;
static struct Entry *table;
static size_t capacity;
static size_t used;
static long fills;
static long waits;
static long inFlight;
static long mostInFlight;
static long inCalls; /* threads inside a wrapped call */
static long hungInFlight;
static char hangName[256];
static long hangMicroseconds = 30000000;
static char hangNote[PATH_MAX];
static char signalAt[256];
static int signalNumber = SIGTERM;
static int signalAfterHang;
static int signalSent;

static void Start(void) {
  const char *text = getenv("COLD_STORAGE_ROOT");
  if (text != NULL && text[0] == '/' && strlen(text) < sizeof root) {
    strcpy(root, text);
    rootLength = strlen(root);
    while (rootLength > 1 && root[rootLength - 1] == '/') root[--rootLength] = '\0';
  }
  const char *delay = getenv("COLD_STORAGE_DELAY_US");
  if (delay != NULL && *delay != '\0') delayMicroseconds = strtol(delay, NULL, 10);
  const char *hang = getenv("COLD_STORAGE_HANG");
  if (hang != NULL && strlen(hang) < sizeof hangName) strcpy(hangName, hang);
  const char *hangTime = getenv("COLD_STORAGE_HANG_US");
  if (hangTime != NULL && *hangTime != '\0') hangMicroseconds = strtol(hangTime, NULL, 10);
  const char *note = getenv("COLD_STORAGE_HANG_NOTE");
  if (note != NULL && strlen(note) < sizeof hangNote) strcpy(hangNote, note);
  const char *at = getenv("COLD_STORAGE_SIGNAL_AT");
  if (at != NULL && strlen(at) < sizeof signalAt) strcpy(signalAt, at);
  const char *number = getenv("COLD_STORAGE_SIGNAL");
  if (number != NULL && *number != '\0') signalNumber = (int)strtol(number, NULL, 10);
  const char *afterHang = getenv("COLD_STORAGE_SIGNAL_AFTER_HANG");
  signalAfterHang = afterHang != NULL && strcmp(afterHang, "1") == 0;
}

static int HasLastName(const char *key, const char *name) {
  const char *last = strrchr(key, '/');
  return name[0] != '\0' && last != NULL && strcmp(last + 1, name) == 0;
}

/* The main thread's first touch of the signal name sends the signal. */
static void SignalAt(const char *key) {
  if (!HasLastName(key, signalAt) || gettid() != getpid()) return;
  pthread_mutex_lock(&lock);
  const int first = !signalSent;
  signalSent = 1;
  pthread_mutex_unlock(&lock);
  if (!first) return;
  for (int i = 0; signalAfterHang && i < 10000; ++i) {
    pthread_mutex_lock(&lock);
    const long hung = hungInFlight;
    pthread_mutex_unlock(&lock);
    if (hung > 0) break;
    struct timespec rest = {0, 1000000};
    nanosleep(&rest, NULL);
  }
  kill(getpid(), signalNumber);
}

/* Notes that the hung fill has begun. */
static void NoteHang(void) {
  if (hangNote[0] == '\0') return;
  static OpenatFnForNote realOpenat;
  if (realOpenat == NULL) realOpenat = (OpenatFnForNote)dlsym(RTLD_NEXT, "openat");
  if (realOpenat == NULL) return;
  const int fd = realOpenat(AT_FDCWD, hangNote, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

static uint64_t Hash(const char *text) {
  uint64_t hash = 1469598103934665603ULL;
  for (; *text != '\0'; ++text) hash = (hash ^ (unsigned char)*text) * 1099511628211ULL;
  return hash;
}

/* The slot of `path`, or the free slot where it belongs. The lock is held. */
static struct Entry *Slot(struct Entry *slots, size_t size, const char *path) {
  size_t at = (size_t)Hash(path) & (size - 1);
  while (slots[at].path != NULL && strcmp(slots[at].path, path) != 0) at = (at + 1) & (size - 1);
  return &slots[at];
}

/* Room for one more entry; false when memory ran out. The lock is held. */
static int Grow(void) {
  if (used + 1 <= capacity / 2) return 1;
  size_t size = capacity == 0 ? 1024 : capacity * 2;
  struct Entry *slots = calloc(size, sizeof *slots);
  if (slots == NULL) return 0;
  for (size_t i = 0; i < capacity; ++i) {
    if (table[i].path != NULL) *Slot(slots, size, table[i].path) = table[i];
  }
  free(table);
  table = slots;
  capacity = size;
  return 1;
}

static void Wait(long microseconds) {
  struct timespec rest = {microseconds / 1000000, (microseconds % 1000000) * 1000};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

/* `path` made absolute against `base` (a directory), with "." and
 * repeated "/" dropped. False when it does not fit. */
static int Absolute(const char *base, const char *path, char *out, size_t size) {
  char joined[PATH_MAX * 2];
  int length = path[0] == '/' ? snprintf(joined, sizeof joined, "%s", path)
                              : snprintf(joined, sizeof joined, "%s/%s", base, path);
  if (length < 0 || (size_t)length >= sizeof joined) return 0;
  size_t at = 0;
  for (const char *name = joined; *name != '\0';) {
    while (*name == '/') ++name;
    const char *end = name;
    while (*end != '\0' && *end != '/') ++end;
    const size_t nameLength = (size_t)(end - name);
    if (nameLength > 0 && !(nameLength == 1 && name[0] == '.')) {
      if (at + 1 + nameLength + 1 > size) return 0;
      out[at++] = '/';
      memcpy(out + at, name, nameLength);
      at += nameLength;
    }
    name = end;
  }
  if (at == 0) out[at++] = '/';
  out[at] = '\0';
  return 1;
}

/* Waits as the model says before a call on `path`, relative to `dirfd`. */
static void Touch(int dirfd, const char *path) {
  pthread_once(&once, Start);
  if (rootLength == 0 || path == NULL || path[0] == '\0') return;
  const int savedErrno = errno;
  char base[PATH_MAX];
  base[0] = '\0';
  if (path[0] != '/') {
    if (dirfd == AT_FDCWD) {
      if (getcwd(base, sizeof base) == NULL) goto done;
    } else {
      char link[64];
      snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
      const ssize_t got = readlink(link, base, sizeof base - 1);
      if (got <= 0) goto done;
      base[got] = '\0';
    }
  }
  char key[PATH_MAX];
  if (!Absolute(base, path, key, sizeof key)) goto done;
  if (strncmp(key, root, rootLength) != 0 || (key[rootLength] != '\0' && key[rootLength] != '/'))
    goto done;

  SignalAt(key);
  pthread_mutex_lock(&lock);
  if (!Grow()) {
    pthread_mutex_unlock(&lock);
    goto done;
  }
  struct Entry *entry = Slot(table, capacity, key);
  if (entry->path == NULL) {
    entry->path = strdup(key);
    if (entry->path == NULL) {
      pthread_mutex_unlock(&lock);
      goto done;
    }
    entry->state = kFilling;
    ++used;
    ++fills;
    if (++inFlight > mostInFlight) mostInFlight = inFlight;
    const int hung = HasLastName(key, hangName);
    hungInFlight += hung;
    pthread_mutex_unlock(&lock);
    if (hung) NoteHang();
    Wait(hung ? hangMicroseconds : delayMicroseconds);
    pthread_mutex_lock(&lock);
    --inFlight;
    hungInFlight -= hung;
    /* The table may have grown meanwhile: look the path up again. */
    Slot(table, capacity, key)->state = kFilled;
    pthread_cond_broadcast(&filled);
  } else if (entry->state == kFilling) {
    ++waits;
    while (Slot(table, capacity, key)->state == kFilling) pthread_cond_wait(&filled, &lock);
  }
  pthread_mutex_unlock(&lock);
done:
  errno = savedErrno;
}

/* The threads of the process, and the names of all but the caller. */
static int Threads(char *names, size_t size) {
  snprintf(names, size, "-");
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == NULL) return -1;
  int count = 0;
  size_t used = 0;
  const long self = (long)gettid();
  for (const struct dirent *entry; (entry = readdir(tasks)) != NULL;) {
    if (entry->d_name[0] == '.') continue;
    ++count;
    if (strtol(entry->d_name, NULL, 10) == self) continue;
    char path[300];
    char name[32] = "?";
    snprintf(path, sizeof path, "/proc/self/task/%s/comm", entry->d_name);
    FILE *comm = fopen(path, "r");
    if (comm != NULL) {
      if (fgets(name, sizeof name, comm) != NULL) name[strcspn(name, "\n")] = '\0';
      fclose(comm);
    }
    const int wrote = snprintf(names + used, size - used, "%s%s", used == 0 ? "" : ",", name);
    if (wrote > 0 && (size_t)wrote < size - used) used += (size_t)wrote;
  }
  closedir(tasks);
  return count;
}

static long HungInFlight(void) {
  pthread_mutex_lock(&lock);
  const long hung = hungInFlight;
  pthread_mutex_unlock(&lock);
  return hung;
}

__attribute__((destructor)) static void Report(void) {
  const char *path = getenv("COLD_STORAGE_LOG");
  if (path == NULL) return;
  char names[1024];
  int threads = Threads(names, sizeof names);
  /* A thread on its way out is given a moment. */
  for (int i = 0; i < 2000 && threads - 1 > HungInFlight(); ++i) {
    Wait(1000);
    threads = Threads(names, sizeof names);
  }
  FILE *log = fopen(path, "a");
  if (log == NULL) return;
  pthread_mutex_lock(&lock);
  fprintf(log, "fills %ld waits %ld inflight %ld threads %d names %s incall %ld hung %ld\n", fills,
          waits, mostInFlight, threads, names, inCalls, hungInFlight);
  pthread_mutex_unlock(&lock);
  fclose(log);
}

/* Counts the threads inside a wrapped call. */
static void Enter(void) {
  pthread_mutex_lock(&lock);
  ++inCalls;
  pthread_mutex_unlock(&lock);
}

static void Leave(void) {
  pthread_mutex_lock(&lock);
  --inCalls;
  pthread_mutex_unlock(&lock);
}

#define REAL(name, type)                                  \
  static type real;                                       \
  if (real == NULL) real = (type)dlsym(RTLD_NEXT, #name); \
  if (real == NULL) {                                     \
    errno = ENOSYS;                                       \
    return -1;                                            \
  }

typedef int (*StatFn)(const char *, struct stat *);
typedef int (*FstatatFn)(int, const char *, struct stat *, int);
typedef int (*StatxFn)(int, const char *, int, unsigned int, struct statx *);
typedef int (*OpenFn)(const char *, int, ...);
typedef int (*OpenatFn)(int, const char *, int, ...);
typedef int (*AccessFn)(const char *, int);
typedef int (*FaccessatFn)(int, const char *, int, int);
typedef DIR *(*OpendirFn)(const char *);

#define DEFINE_STAT(name)                        \
  int name(const char *path, struct stat *buf) { \
    REAL(name, StatFn)                           \
    Enter();                                     \
    Touch(AT_FDCWD, path);                       \
    const int result = real(path, buf);          \
    Leave();                                     \
    return result;                               \
  }
DEFINE_STAT(stat)
DEFINE_STAT(lstat)

#define DEFINE_FSTATAT(name)                                                    \
  int name(int dirfd, const char *path, struct stat *buf, int flags) {          \
    REAL(name, FstatatFn)                                                       \
    Enter();                                                                    \
    if (!((flags & AT_EMPTY_PATH) != 0 && path[0] == '\0')) Touch(dirfd, path); \
    const int result = real(dirfd, path, buf, flags);                           \
    Leave();                                                                    \
    return result;                                                              \
  }
DEFINE_FSTATAT(fstatat)

int statx(int dirfd, const char *path, int flags, unsigned int mask, struct statx *buf) {
  REAL(statx, StatxFn)
  Enter();
  if (!((flags & AT_EMPTY_PATH) != 0 && path[0] == '\0')) Touch(dirfd, path);
  const int result = real(dirfd, path, flags, mask, buf);
  Leave();
  return result;
}

// Declares `mode`, the third argument of open and openat, which is passed
// only when `flags` create a file.
#define TAKE_MODE(flags)                        \
  mode_t mode = 0;                              \
  if (((flags) & (O_CREAT | O_TMPFILE)) != 0) { \
    va_list rest;                               \
    va_start(rest, flags);                      \
    mode = (mode_t)va_arg(rest, int);           \
    va_end(rest);                               \
  }

#define DEFINE_OPEN(name)                       \
  int name(const char *path, int flags, ...) {  \
    REAL(name, OpenFn)                          \
    TAKE_MODE(flags)                            \
    Enter();                                    \
    Touch(AT_FDCWD, path);                      \
    const int result = real(path, flags, mode); \
    Leave();                                    \
    return result;                              \
  }
DEFINE_OPEN(open)
DEFINE_OPEN(open64)

#define DEFINE_OPENAT(name)                               \
  int name(int dirfd, const char *path, int flags, ...) { \
    REAL(name, OpenatFn)                                  \
    TAKE_MODE(flags)                                      \
    Enter();                                              \
    Touch(dirfd, path);                                   \
    const int result = real(dirfd, path, flags, mode);    \
    Leave();                                              \
    return result;                                        \
  }
DEFINE_OPENAT(openat)
DEFINE_OPENAT(openat64)

int access(const char *path, int mode) {
  REAL(access, AccessFn)
  Enter();
  Touch(AT_FDCWD, path);
  const int result = real(path, mode);
  Leave();
  return result;
}

int faccessat(int dirfd, const char *path, int mode, int flags) {
  REAL(faccessat, FaccessatFn)
  Enter();
  Touch(dirfd, path);
  const int result = real(dirfd, path, mode, flags);
  Leave();
  return result;
}

DIR *opendir(const char *path) {
  static OpendirFn real;
  if (real == NULL) real = (OpendirFn)dlsym(RTLD_NEXT, "opendir");
  if (real == NULL) {
    errno = ENOSYS;
    return NULL;
  }
  Enter();
  Touch(AT_FDCWD, path);
  DIR *result = real(path);
  Leave();
  return result;
}
