/* Faults for the tests, preloaded into the faprobe binary (LD_PRELOAD):
 * writes to and opens of the area databases (files whose names end in
 * ".dat" in any letter case) fail as a full disk, a short write, a
 * read-only file or a vanishing directory would make them fail. Set by
 * the environment:
 *
 *   FAULT_SHIM_WRITE_AT=n     the n-th write to a database (from 1) is the
 *                             faulty one
 *   FAULT_SHIM_WRITE_MODE     "full":  it and every later one fail with
 *                                      ENOSPC, storing nothing
 *                             "short": it stores FAULT_SHIM_SHORT_BYTES
 *                                      bytes; later writes work
 *                             "short-full": it stores that many bytes and
 *                                      every later one fails with ENOSPC
 *                             "vanish": before it, the file's directory is
 *                                      renamed to FAULT_SHIM_VANISH_TO; the
 *                                      write itself goes through
 *                             "cut":   before it, the file is cut to
 *                                      FAULT_SHIM_CUT_TO bytes, as another
 *                                      program's truncate landing just
 *                                      before the write; the write itself
 *                                      goes through
 *                             "poke":  before it, the bytes of
 *                                      FAULT_SHIM_POKE are written into
 *                                      the file, as another program's
 *                                      write landing just before it; the
 *                                      write itself goes through
 *   FAULT_SHIM_POKE=o:hh..[,o:hh..]  for "poke": at byte offset o of the
 *                             file, the bytes given in hexadecimal
 *   FAULT_SHIM_SHORT_BYTES=k  bytes a short write stores (default 100)
 *   FAULT_SHIM_READ_ONLY=1    opening a database for writing fails with
 *                             EACCES, as for a read-only file
 *   FAULT_SHIM_LOG=path       one line per database write: its size and
 *                             offset, appended to this file
 *   FAULT_SHIM_DISCARD_BELOW=b  a write that ends at or before byte offset b
 *                             of a file at least b bytes long is reported
 *                             as stored, and nothing is written: a sparse
 *                             database stays sparse (and costs no disk)
 *                             below b
 *   FAULT_SHIM_CSV_ROOM=b     a file whose name ends in ".csv" (any letter
 *                             case) lies on a disk with room for b bytes:
 *                             a write that would pass byte b stores what
 *                             fits and the next one fails with ENOSPC, as
 *                             a full disk makes them
 *   FAULT_SHIM_UNLINK_AFTER_STAT=name  once a stat of a file whose last
 *                             name is `name` has succeeded, the file is
 *                             removed: another program took it away just
 *                             after the lookup saw it
 *   FAULT_SHIM_OPEN_LOG=path  one line per open of a configuration file
 *                             (a name ending in ".cfg" in any letter case):
 *                             the name after its last "/", then "read" when
 *                             the open asks for no right to write and
 *                             "write" when it does, appended to this file
 *   FAULT_SHIM_POKE_AFTER_STAT=name  once the first stat of a file whose
 *                             last name is `name` has succeeded, the bytes
 *                             of FAULT_SHIM_POKE are written into the file
 *                             FAULT_SHIM_POKE_FILE: another program's write
 *                             into a database while the scan looks a file
 *                             up
 *   FAULT_SHIM_CUT_LOG=path   one line per call that can shorten, empty or
 *                             replace a file, whatever the file: the call
 *                             and the path it concerns (ftruncate,
 *                             truncate, fallocate with a punched hole or a
 *                             collapsed range, an open with O_TRUNC, a
 *                             rename onto a name), appended to this file
 *   FAULT_SHIM_SYNC_LOG=path  one line per flush of a database to the disk
 *                             (fsync or fdatasync): the call and the path
 *   FAULT_SHIM_INTERRUPT_STAT=name  the FAULT_SHIM_INTERRUPT_AT-th (from 1,
 *                             default 1) stat of a file whose last name is
 *                             `name` sends the process the signal
 *                             FAULT_SHIM_INTERRUPT_SIGNAL (default SIGTERM)
 *                             and fails with EINTR, as the call of a share
 *                             that honours interrupts fails when a signal
 *                             comes while it waits for the server
 *   FAULT_SHIM_REPLACE_ON_CLOSE=name  when a descriptor of a file whose last
 *                             name is `name` is closed (removed or not), the
 *                             file FAULT_SHIM_REPLACE_WITH is first renamed
 *                             onto that name, once: another program puts a
 *                             file of its own there while the close waits
 *                             (as on a share that writes back on close)
 *   FAULT_SHIM_FAIL_FSTAT=name  the status of an open file whose last name
 *                             is `name` (fstat) fails with EIO
 *   FAULT_SHIM_FLOCK_FAILS=1  every flock fails with ENOLCK, as on a share
 *                             whose server keeps no locks
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long writesSeen;

static int IsDatabaseName(const char *path) {
  const size_t length = strlen(path);
  return length >= 4 && strcasecmp(path + length - 4, ".dat") == 0;
}

static int IsDatabaseHandle(int fd, char *path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = readlink(link, path, size - 1);
  if (got <= 0) return 0;
  path[got] = '\0';
  return IsDatabaseName(path);
}

static long EnvNumber(const char *name, long fallback) {
  const char *text = getenv(name);
  return text != NULL && *text != '\0' ? strtol(text, NULL, 10) : fallback;
}

static void Log(size_t count, off_t offset) {
  const char *path = getenv("FAULT_SHIM_LOG");
  if (path == NULL) return;
  FILE *log = fopen(path, "a");
  if (log == NULL) return;
  fprintf(log, "%zu %lld\n", count, (long long)offset);
  fclose(log);
}

typedef ssize_t (*PwriteFn)(int, const void *, size_t, off_t);
typedef int (*FtruncateFn)(int, off_t);

static ssize_t RealPwrite(int fd, const void *buffer, size_t count, off_t offset) {
  static PwriteFn real;
  if (real == NULL) real = (PwriteFn)dlsym(RTLD_NEXT, "pwrite");
  return real(fd, buffer, count, offset);
}

static int RealFtruncate(int fd, off_t length) {
  static FtruncateFn real;
  if (real == NULL) real = (FtruncateFn)dlsym(RTLD_NEXT, "ftruncate");
  return real(fd, length);
}

/* Writes the bytes of FAULT_SHIM_POKE into the file open as `fd`. */
static void Poke(int fd) {
  const char *text = getenv("FAULT_SHIM_POKE");
  while (text != NULL && *text != '\0') {
    char *colon = NULL;
    const long offset = strtol(text, &colon, 10);
    if (colon == NULL || *colon != ':') return;
    unsigned char bytes[1024];
    size_t count = 0;
    const char *at = colon + 1;
    while (count < sizeof bytes && at[0] != '\0' && at[0] != ',' && at[1] != '\0') {
      const char pair[3] = {at[0], at[1], '\0'};
      bytes[count++] = (unsigned char)strtoul(pair, NULL, 16);
      at += 2;
    }
    if (RealPwrite(fd, bytes, count, (off_t)offset) < 0) return;
    text = *at == ',' ? at + 1 : at;
  }
}

/* What a database write becomes: how many of its bytes to store (count
 * unchanged for a plain write), or -1 with errno set. */
static ssize_t Decide(int fd, size_t count, off_t offset) {
  /* Nothing to decide or log: the write goes through untouched. */
  if (getenv("FAULT_SHIM_LOG") == NULL && EnvNumber("FAULT_SHIM_WRITE_AT", 0) <= 0) {
    return (ssize_t)count;
  }
  char path[PATH_MAX];
  if (!IsDatabaseHandle(fd, path, sizeof path)) return (ssize_t)count;
  const long n = ++writesSeen;
  Log(count, offset);
  const long at = EnvNumber("FAULT_SHIM_WRITE_AT", 0);
  const char *mode = getenv("FAULT_SHIM_WRITE_MODE");
  if (at <= 0 || mode == NULL || n < at) return (ssize_t)count;
  const long shortBytes = EnvNumber("FAULT_SHIM_SHORT_BYTES", 100);
  if (strcmp(mode, "full") == 0 || (strcmp(mode, "short-full") == 0 && n == at + 1)) {
    errno = ENOSPC;
    return -1;
  }
  if (n == at && (strcmp(mode, "short") == 0 || strcmp(mode, "short-full") == 0)) {
    return (ssize_t)((size_t)shortBytes < count ? (size_t)shortBytes : count);
  }
  if (n == at && strcmp(mode, "vanish") == 0) {
    const char *to = getenv("FAULT_SHIM_VANISH_TO");
    char *slash = strrchr(path, '/');
    if (to != NULL && slash != NULL) {
      *slash = '\0';
      rename(path, to);
    }
  }
  if (n == at && strcmp(mode, "cut") == 0) {
    if (RealFtruncate(fd, (off_t)EnvNumber("FAULT_SHIM_CUT_TO", 0)) != 0) return -1;
  }
  if (n == at && strcmp(mode, "poke") == 0) Poke(fd);
  return (ssize_t)count;
}

/* Whether a write of `count` bytes at `offset` is one to discard: it ends
 * at or before FAULT_SHIM_DISCARD_BELOW, in a regular file that reaches
 * that far (only the large database of the test does; no name is looked
 * at, which would cost more than the write). */
static int Discarded(int fd, size_t count, off_t offset) {
  static long discardBelow = -1;
  if (discardBelow < 0) discardBelow = EnvNumber("FAULT_SHIM_DISCARD_BELOW", 0);
  if (discardBelow == 0 || count == 0 || offset + (off_t)count > (off_t)discardBelow) return 0;
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= discardBelow;
}

/* How many bytes of a write of `count` at `offset` fit on the disk of a
 * CSV file, or -1 with ENOSPC when none do; `count` when there is no
 * such limit. */
static ssize_t CsvRoom(int fd, size_t count, off_t offset) {
  const long room = EnvNumber("FAULT_SHIM_CSV_ROOM", -1);
  if (room < 0 || count == 0) return (ssize_t)count;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = readlink(link, path, sizeof path - 1);
  if (got < 4) return (ssize_t)count;
  path[got] = '\0';
  if (strcasecmp(path + got - 4, ".csv") != 0) return (ssize_t)count;
  if (offset >= (off_t)room) {
    errno = ENOSPC;
    return -1;
  }
  const off_t left = (off_t)room - offset;
  return (off_t)count < left ? (ssize_t)count : (ssize_t)left;
}

typedef ssize_t (*WriteFn)(int, const void *, size_t);
typedef int (*OpenFn)(const char *, int, ...);
typedef int (*OpenatFn)(int, const char *, int, ...);

static ssize_t DoPwrite(const char *name, int fd, const void *buffer, size_t count, off_t offset) {
  static PwriteFn real[2];
  const int which = strcmp(name, "pwrite64") == 0;
  if (real[which] == NULL) real[which] = (PwriteFn)dlsym(RTLD_NEXT, name);
  const ssize_t decided = Decide(fd, count, offset);
  if (decided < 0) return -1;
  if (Discarded(fd, (size_t)decided, offset)) return decided;
  return real[which](fd, buffer, (size_t)decided, offset);
}

ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset) {
  return DoPwrite("pwrite", fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t count, off_t offset) {
  return DoPwrite("pwrite64", fd, buffer, count, offset);
}

ssize_t write(int fd, const void *buffer, size_t count) {
  static WriteFn real;
  if (real == NULL) real = (WriteFn)dlsym(RTLD_NEXT, "write");
  const off_t offset = lseek(fd, 0, SEEK_CUR);
  const ssize_t decided = Decide(fd, count, offset);
  if (decided < 0) return -1;
  const ssize_t fits = CsvRoom(fd, (size_t)decided, offset);
  if (fits < 0) return -1;
  return real(fd, buffer, (size_t)fits);
}

static void LogConfigurationOpen(const char *path, int flags) {
  const char *logPath = getenv("FAULT_SHIM_OPEN_LOG");
  if (logPath == NULL || path == NULL) return;
  const size_t length = strlen(path);
  if (length < 4 || strcasecmp(path + length - 4, ".cfg") != 0) return;
  FILE *log = fopen(logPath, "a");
  if (log == NULL) return;
  const char *slash = strrchr(path, '/');
  const int writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0;
  fprintf(log, "%s %s\n", slash != NULL ? slash + 1 : path, writes ? "write" : "read");
  fclose(log);
}

static void LogCut(const char *call, const char *path);

static int RefusedOpen(const char *path, int flags) {
  LogConfigurationOpen(path, flags);
  if ((flags & O_TRUNC) != 0) LogCut("open O_TRUNC", path);
  if ((flags & O_ACCMODE) == O_RDONLY || path == NULL || !IsDatabaseName(path)) return 0;
  if (EnvNumber("FAULT_SHIM_READ_ONLY", 0) == 0) return 0;
  errno = EACCES;
  return 1;
}

#define OPEN_MODE(flags, mode)             \
  mode_t mode = 0;                         \
  if ((flags) & (O_CREAT | O_TMPFILE)) {   \
    va_list arguments;                     \
    va_start(arguments, flags);            \
    mode = (mode_t)va_arg(arguments, int); \
    va_end(arguments);                     \
  }

#define DEFINE_OPEN(fn)                                     \
  int fn(const char *path, int flags, ...) {                \
    static OpenFn real;                                     \
    OPEN_MODE(flags, mode)                                  \
    if (RefusedOpen(path, flags)) return -1;                \
    if (real == NULL) real = (OpenFn)dlsym(RTLD_NEXT, #fn); \
    return real(path, flags, mode);                         \
  }

#define DEFINE_OPENAT(fn)                                     \
  int fn(int dirFd, const char *path, int flags, ...) {       \
    static OpenatFn real;                                     \
    OPEN_MODE(flags, mode)                                    \
    if (RefusedOpen(path, flags)) return -1;                  \
    if (real == NULL) real = (OpenatFn)dlsym(RTLD_NEXT, #fn); \
    return real(dirFd, path, flags, mode);                    \
  }

DEFINE_OPEN(open)
DEFINE_OPEN(open64)
DEFINE_OPENAT(openat)
DEFINE_OPENAT(openat64)

/* The stats of the lookups, for FAULT_SHIM_UNLINK_AFTER_STAT and
 * FAULT_SHIM_INTERRUPT_STAT. */
typedef int (*StatFn)(const char *, struct stat *);
typedef int (*FstatatFn)(int, const char *, struct stat *, int);

static int LastNameIs(const char *path, const char *name) {
  const char *slash = strrchr(path, '/');
  return strcmp(slash != NULL ? slash + 1 : path, name) == 0;
}

static void UnlinkAfterStat(int dirFd, const char *path, int result) {
  const char *name = getenv("FAULT_SHIM_UNLINK_AFTER_STAT");
  if (result != 0 || name == NULL || path == NULL) return;
  if (!LastNameIs(path, name)) return;
  unlinkat(dirFd, path, 0);
}

static void PokeAfterStat(const char *path, int result) {
  static long done;
  const char *name = getenv("FAULT_SHIM_POKE_AFTER_STAT");
  const char *file = getenv("FAULT_SHIM_POKE_FILE");
  if (result != 0 || name == NULL || file == NULL || path == NULL) return;
  if (!LastNameIs(path, name) || __atomic_exchange_n(&done, 1, __ATOMIC_SEQ_CST) != 0) return;
  const int fd = open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  Poke(fd);
  close(fd);
}

/* Whether this stat is the one FAULT_SHIM_INTERRUPT_STAT interrupts; if it
 * is, the signal has been sent and errno is EINTR. */
static int Interrupted(const char *path) {
  static long seen;
  const char *name = getenv("FAULT_SHIM_INTERRUPT_STAT");
  if (name == NULL || path == NULL || !LastNameIs(path, name)) return 0;
  if (__atomic_add_fetch(&seen, 1, __ATOMIC_SEQ_CST) != EnvNumber("FAULT_SHIM_INTERRUPT_AT", 1)) {
    return 0;
  }
  kill(getpid(), (int)EnvNumber("FAULT_SHIM_INTERRUPT_SIGNAL", SIGTERM));
  errno = EINTR;
  return 1;
}

int stat(const char *path, struct stat *status) {
  static StatFn real;
  if (real == NULL) real = (StatFn)dlsym(RTLD_NEXT, "stat");
  if (Interrupted(path)) return -1;
  const int result = real(path, status);
  UnlinkAfterStat(AT_FDCWD, path, result);
  PokeAfterStat(path, result);
  return result;
}

int fstatat(int dirFd, const char *path, struct stat *status, int flags) {
  static FstatatFn real;
  if (real == NULL) real = (FstatatFn)dlsym(RTLD_NEXT, "fstatat");
  if (Interrupted(path)) return -1;
  const int result = real(dirFd, path, status, flags);
  UnlinkAfterStat(dirFd, path, result);
  PokeAfterStat(path, result);
  return result;
}

/* The calls that can shorten, empty or replace a file, for
 * FAULT_SHIM_CUT_LOG, and the flushes of the databases, for
 * FAULT_SHIM_SYNC_LOG. */
static void LogLine(const char *variable, const char *call, const char *path) {
  const char *logPath = getenv(variable);
  if (logPath == NULL) return;
  FILE *log = fopen(logPath, "a");
  if (log == NULL) return;
  fprintf(log, "%s %s\n", call, path != NULL ? path : "(null)");
  fclose(log);
}

static void LogCut(const char *call, const char *path) {
  LogLine("FAULT_SHIM_CUT_LOG", call, path);
}

static void LogCutOfHandle(const char *call, int fd) {
  if (getenv("FAULT_SHIM_CUT_LOG") == NULL) return;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = readlink(link, path, sizeof path - 1);
  path[got > 0 ? got : 0] = '\0';
  LogCut(call, path);
}

int ftruncate(int fd, off_t length) {
  LogCutOfHandle("ftruncate", fd);
  return RealFtruncate(fd, length);
}

int ftruncate64(int fd, off_t length) {
  LogCutOfHandle("ftruncate64", fd);
  return RealFtruncate(fd, length);
}

typedef int (*TruncateFn)(const char *, off_t);

int truncate(const char *path, off_t length) {
  static TruncateFn real;
  if (real == NULL) real = (TruncateFn)dlsym(RTLD_NEXT, "truncate");
  LogCut("truncate", path);
  return real(path, length);
}

typedef int (*FallocateFn)(int, int, off_t, off_t);

int fallocate(int fd, int mode, off_t offset, off_t length) {
  static FallocateFn real;
  if (real == NULL) real = (FallocateFn)dlsym(RTLD_NEXT, "fallocate");
  if ((mode & (FALLOC_FL_PUNCH_HOLE | FALLOC_FL_COLLAPSE_RANGE)) != 0) {
    LogCutOfHandle("fallocate", fd);
  }
  return real(fd, mode, offset, length);
}

typedef int (*RenameFn)(const char *, const char *);
typedef int (*RenameatFn)(int, const char *, int, const char *);
typedef int (*Renameat2Fn)(int, const char *, int, const char *, unsigned int);

int rename(const char *from, const char *to) {
  static RenameFn real;
  if (real == NULL) real = (RenameFn)dlsym(RTLD_NEXT, "rename");
  LogCut("rename", to);
  return real(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to) {
  static RenameatFn real;
  if (real == NULL) real = (RenameatFn)dlsym(RTLD_NEXT, "renameat");
  LogCut("renameat", to);
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) {
  static Renameat2Fn real;
  if (real == NULL) real = (Renameat2Fn)dlsym(RTLD_NEXT, "renameat2");
  LogCut("renameat2", to);
  return real(fromDir, from, toDir, to, flags);
}

typedef int (*SyncFn)(int);

static int Synced(const char *call, int fd) {
  static SyncFn real[2];
  const int which = strcmp(call, "fsync") == 0;
  if (real[which] == NULL) real[which] = (SyncFn)dlsym(RTLD_NEXT, call);
  if (getenv("FAULT_SHIM_SYNC_LOG") != NULL) {
    char path[PATH_MAX];
    if (IsDatabaseHandle(fd, path, sizeof path)) LogLine("FAULT_SHIM_SYNC_LOG", call, path);
  }
  return real[which](fd);
}

int fdatasync(int fd) { return Synced("fdatasync", fd); }
int fsync(int fd) { return Synced("fsync", fd); }

/* The path of the file open as `fd`, without the " (deleted)" that the
 * kernel adds once its name is gone; 0 when there is none. */
static int PathOfDescriptor(int fd, char *path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = readlink(link, path, size - 1);
  if (got <= 0) return 0;
  path[got] = '\0';
  static const char kDeleted[] = " (deleted)";
  const size_t length = (size_t)got;
  if (length > sizeof kDeleted - 1 &&
      strcmp(path + length - (sizeof kDeleted - 1), kDeleted) == 0) {
    path[length - (sizeof kDeleted - 1)] = '\0';
  }
  return 1;
}

typedef int (*CloseFn)(int);

int close(int fd) {
  static CloseFn real;
  static int replaced;
  if (real == NULL) real = (CloseFn)dlsym(RTLD_NEXT, "close");
  const char *name = getenv("FAULT_SHIM_REPLACE_ON_CLOSE");
  const char *with = getenv("FAULT_SHIM_REPLACE_WITH");
  char path[PATH_MAX];
  if (name != NULL && with != NULL && !replaced && PathOfDescriptor(fd, path, sizeof path) &&
      LastNameIs(path, name)) {
    replaced = 1;
    rename(with, path);
  }
  return real(fd);
}

typedef int (*FstatFn)(int, struct stat *);

static int FstatFailed(int fd) {
  const char *name = getenv("FAULT_SHIM_FAIL_FSTAT");
  char path[PATH_MAX];
  if (name == NULL || !PathOfDescriptor(fd, path, sizeof path) || !LastNameIs(path, name)) return 0;
  errno = EIO;
  return 1;
}

int fstat(int fd, struct stat *status) {
  static FstatFn real;
  if (real == NULL) real = (FstatFn)dlsym(RTLD_NEXT, "fstat");
  return FstatFailed(fd) ? -1 : real(fd, status);
}

int fstat64(int fd, struct stat64 *status) {
  typedef int (*Fstat64Fn)(int, struct stat64 *);
  static Fstat64Fn real;
  if (real == NULL) real = (Fstat64Fn)dlsym(RTLD_NEXT, "fstat64");
  return FstatFailed(fd) ? -1 : real(fd, status);
}

typedef int (*FlockFn)(int, int);

int flock(int fd, int operation) {
  static FlockFn real;
  if (real == NULL) real = (FlockFn)dlsym(RTLD_NEXT, "flock");
  if (EnvNumber("FAULT_SHIM_FLOCK_FAILS", 0) != 0) {
    errno = ENOLCK;
    return -1;
  }
  return real(fd, operation);
}
