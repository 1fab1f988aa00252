/* faprobe_slow_mount: a slow share made real, a FUSE file system that
 * passes a directory through, read only, and makes every lookup wait, as a
 * network file system waits for its server. It is a kernel file system
 * with the kernel's own entry and attribute caches, listings that carry the
 * entries' attributes, and, when asked, lookups in one directory taken one
 * at a time.
 *
 * usage: faprobe_slow_mount SOURCE MOUNTPOINT [options]
 *   --delay-us N     what each lookup (and each attribute request once the
 *                    attributes have expired) waits, in microseconds; a
 *                    listing waits it once (default 1000)
 *   --cache-s S      how long the kernel may keep an entry, its attributes
 *                    and a "not there", in seconds (default 1)
 *   --serial         lookups and listings in one directory are taken one
 *                    at a time (the kernel holds the directory meanwhile)
 *   --plus           every part of a listing carries the entries'
 *                    attributes; by default the kernel asks for them as it
 *                    sees fit (for the first part of a listing, and for
 *                    later parts once lookups were made in the directory)
 *   --no-plus        listings carry names only, no attributes
 *   --hang NAME      a lookup of an entry named NAME waits --hang-s seconds
 *                    (default 30), or until its caller gives up (a signal
 *                    that ends it): a file on a server that has stopped
 *                    answering
 *   --log FILE       at the unmount, appends one line:
 *                      lookups L main M inflight I listings D hung H
 *                    L lookups and attribute requests, M of them by a main
 *                    thread, I the most in flight at once, D listings, H
 *                    hung lookups that ended because their caller gave up
 * The mount runs in the foreground until it is unmounted
 * (fusermount3 -u MOUNTPOINT).
 */
#define FUSE_USE_VERSION 35
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <limits.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static char source[PATH_MAX];
static long delayMicroseconds = 1000;
static double cacheSeconds = 1.0;
static int serial;
static int noPlus;
static int plusAlways;
static char hangName[256];
static double hangSeconds = 30;
static const char *logPath;

static atomic_long lookups;
static atomic_long mainLookups;
static atomic_long inFlight;
static atomic_long mostInFlight;
static atomic_long listings;
static atomic_long hungGaveUp;

static void Wait(long microseconds) {
  struct timespec rest = {microseconds / 1000000, (microseconds % 1000000) * 1000};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

static int Real(const char *path, char *out) {
  const int length = snprintf(out, PATH_MAX, "%s%s", source, path);
  return length > 0 && length < PATH_MAX;
}

static const char *LastName(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash == NULL ? path : slash + 1;
}

/* The process of thread `tid`, and whether it is that process's main
 * thread. */
static pid_t ProcessOf(pid_t tid, int *isMain) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)tid);
  FILE *status = fopen(path, "r");
  pid_t process = tid;
  if (status != NULL) {
    char line[256];
    while (fgets(line, sizeof line, status) != NULL) {
      if (strncmp(line, "Tgid:", 5) == 0) process = (pid_t)strtol(line + 5, NULL, 10);
    }
    fclose(status);
  }
  *isMain = process == tid;
  return process;
}

/* The wait of one lookup: the delay, or for the hung name until the caller
 * gives up or the hang is over. */
static int LookupWait(const char *path) {
  const long now = atomic_fetch_add(&inFlight, 1) + 1;
  for (long most = atomic_load(&mostInFlight);
       now > most && !atomic_compare_exchange_weak(&mostInFlight, &most, now);) {
  }
  atomic_fetch_add(&lookups, 1);
  int isMain = 0;
  (void)ProcessOf(fuse_get_context()->pid, &isMain);
  if (isMain) atomic_fetch_add(&mainLookups, 1);
  int result = 0;
  if (hangName[0] != '\0' && strcmp(LastName(path), hangName) == 0) {
    struct fuse_session *session = fuse_get_session(fuse_get_context()->fuse);
    const long steps = (long)(hangSeconds * 100);
    for (long i = 0; i < steps && !fuse_session_exited(session); ++i) {
      if (fuse_interrupted()) {
        atomic_fetch_add(&hungGaveUp, 1);
        result = -EINTR;
        break;
      }
      Wait(10000);
    }
  } else {
    Wait(delayMicroseconds);
  }
  atomic_fetch_sub(&inFlight, 1);
  return result;
}

static int SlowGetattr(const char *path, struct stat *status, struct fuse_file_info *file) {
  const int waited = LookupWait(path);
  if (waited != 0) return waited;
  if (file != NULL) return fstat((int)file->fh, status) == 0 ? 0 : -errno;
  char real[PATH_MAX];
  if (!Real(path, real)) return -ENAMETOOLONG;
  return lstat(real, status) == 0 ? 0 : -errno;
}

static int SlowReadlink(const char *path, char *buffer, size_t size) {
  char real[PATH_MAX];
  if (!Real(path, real) || size == 0) return -ENAMETOOLONG;
  const ssize_t got = readlink(real, buffer, size - 1);
  if (got < 0) return -errno;
  buffer[got] = '\0';
  return 0;
}

static int SlowOpen(const char *path, struct fuse_file_info *file) {
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  char real[PATH_MAX];
  if (!Real(path, real)) return -ENAMETOOLONG;
  const int fd = open(real, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  file->fh = (uint64_t)fd;
  return 0;
}

static int SlowRead(const char *path, char *buffer, size_t size, off_t offset,
                    struct fuse_file_info *file) {
  (void)path;
  const ssize_t got = pread((int)file->fh, buffer, size, offset);
  return got < 0 ? -errno : (int)got;
}

static int SlowRelease(const char *path, struct fuse_file_info *file) {
  (void)path;
  close((int)file->fh);
  return 0;
}

/* An open directory: the stream, and the entry read but not yet given
 * (the kernel's buffer was full). */
struct Listing {
  DIR *stream;
  struct dirent *pending;
  off_t offset;
};

static int SlowOpendir(const char *path, struct fuse_file_info *file) {
  char real[PATH_MAX];
  if (!Real(path, real)) return -ENAMETOOLONG;
  atomic_fetch_add(&listings, 1);
  Wait(delayMicroseconds);
  struct Listing *listing = calloc(1, sizeof *listing);
  if (listing == NULL) return -ENOMEM;
  listing->stream = opendir(real);
  if (listing->stream == NULL) {
    const int error = errno;
    free(listing);
    return -error;
  }
  file->fh = (uint64_t)(uintptr_t)listing;
  return 0;
}

/* The entries from `offset` on, each with the offset of the one after it,
 * so the library hands the kernel each entry with its attributes. */
static int SlowReaddir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t offset,
                       struct fuse_file_info *file, enum fuse_readdir_flags flags) {
  (void)path;
  struct Listing *listing = (struct Listing *)(uintptr_t)file->fh;
  if (offset != listing->offset) {
    seekdir(listing->stream, offset);
    listing->pending = NULL;
    listing->offset = offset;
  }
  const int plus = (flags & FUSE_READDIR_PLUS) != 0 && !noPlus;
  for (;;) {
    if (listing->pending == NULL) listing->pending = readdir(listing->stream);
    const struct dirent *entry = listing->pending;
    if (entry == NULL) break;
    struct stat status;
    memset(&status, 0, sizeof status);
    status.st_ino = entry->d_ino;
    status.st_mode = (mode_t)(DTTOIF(entry->d_type));
    enum fuse_fill_dir_flags fillFlags = 0;
    /* The hung entry never comes with its attributes: only a lookup of
     * its own gets them. */
    if (plus && strcmp(entry->d_name, hangName) != 0 &&
        fstatat(dirfd(listing->stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      fillFlags = FUSE_FILL_DIR_PLUS;
    }
    const off_t next = telldir(listing->stream);
    if (fill(buffer, entry->d_name, &status, next, fillFlags) != 0) break;
    listing->pending = NULL;
    listing->offset = next;
  }
  return 0;
}

static int SlowReleasedir(const char *path, struct fuse_file_info *file) {
  (void)path;
  struct Listing *listing = (struct Listing *)(uintptr_t)file->fh;
  closedir(listing->stream);
  free(listing);
  return 0;
}

static int SlowStatfs(const char *path, struct statvfs *status) {
  (void)path;
  return statvfs(source, status) == 0 ? 0 : -errno;
}

static void *SlowInit(struct fuse_conn_info *connection, struct fuse_config *config) {
  config->use_ino = 1;
  config->entry_timeout = cacheSeconds;
  config->attr_timeout = cacheSeconds;
  config->negative_timeout = cacheSeconds;
  if (serial) connection->want &= ~(unsigned)FUSE_CAP_PARALLEL_DIROPS;
  if (plusAlways) connection->want &= ~(unsigned)FUSE_CAP_READDIRPLUS_AUTO;
  if (noPlus) connection->want &= ~(unsigned)FUSE_CAP_READDIRPLUS;
  return NULL;
}

static void SlowDestroy(void *data) {
  (void)data;
  if (logPath == NULL) return;
  FILE *log = fopen(logPath, "a");
  if (log == NULL) return;
  fprintf(log, "lookups %ld main %ld inflight %ld listings %ld hung %ld\n", atomic_load(&lookups),
          atomic_load(&mainLookups), atomic_load(&mostInFlight), atomic_load(&listings),
          atomic_load(&hungGaveUp));
  fclose(log);
}

static const struct fuse_operations operations = {
    .getattr = SlowGetattr,
    .readlink = SlowReadlink,
    .open = SlowOpen,
    .read = SlowRead,
    .release = SlowRelease,
    .opendir = SlowOpendir,
    .readdir = SlowReaddir,
    .releasedir = SlowReleasedir,
    .statfs = SlowStatfs,
    .init = SlowInit,
    .destroy = SlowDestroy,
};

/* Mounts and serves until unmounted, with enough threads for every lookup
 * that a caller may have in flight. */
static int Serve(char *program, const char *mountpoint) {
  char *options[] = {program, "-o", "ro,fsname=faprobe_slow", NULL};
  struct fuse_args arguments = FUSE_ARGS_INIT(3, options);
  struct fuse *fuse = fuse_new(&arguments, &operations, sizeof operations, NULL);
  if (fuse == NULL) return 1;
  int result = 1;
  if (fuse_mount(fuse, mountpoint) == 0) {
    struct fuse_session *session = fuse_get_session(fuse);
    if (fuse_set_signal_handlers(session) == 0) {
      struct fuse_loop_config *config = fuse_loop_cfg_create();
      fuse_loop_cfg_set_max_threads(config, 256);
      fuse_loop_cfg_set_idle_threads(config, 256);
      result = fuse_loop_mt(fuse, config) == 0 ? 0 : 1;
      fuse_loop_cfg_destroy(config);
      fuse_remove_signal_handlers(session);
    }
    fuse_unmount(fuse);
  }
  fuse_destroy(fuse);
  return result;
}

static int Usage(void) {
  fputs(
      "usage: faprobe_slow_mount SOURCE MOUNTPOINT [--delay-us N] [--cache-s S] [--serial]\n"
      "                          [--plus | --no-plus] [--hang NAME] [--hang-s S]\n"
      "                          [--log FILE]\n",
      stderr);
  return 2;
}

static int Copy(char *to, size_t size, const char *text) {
  if (strlen(text) >= size) return 0;
  strcpy(to, text);
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 3 || realpath(argv[1], source) == NULL) return Usage();
  for (int i = 3; i < argc; ++i) {
    const char *option = argv[i];
    const char *value = i + 1 < argc ? argv[i + 1] : NULL;
    if (strcmp(option, "--serial") == 0) {
      serial = 1;
    } else if (strcmp(option, "--no-plus") == 0) {
      noPlus = 1;
    } else if (strcmp(option, "--plus") == 0) {
      plusAlways = 1;
    } else if (value == NULL) {
      return Usage();
    } else {
      ++i;
      if (strcmp(option, "--delay-us") == 0) {
        delayMicroseconds = strtol(value, NULL, 10);
      } else if (strcmp(option, "--cache-s") == 0) {
        cacheSeconds = strtod(value, NULL);
      } else if (strcmp(option, "--hang") == 0) {
        if (!Copy(hangName, sizeof hangName, value)) return Usage();
      } else if (strcmp(option, "--hang-s") == 0) {
        hangSeconds = strtod(value, NULL);
      } else if (strcmp(option, "--log") == 0) {
        logPath = value;
      } else {
        return Usage();
      }
    }
  }
  return Serve(argv[0], argv[2]);
}
