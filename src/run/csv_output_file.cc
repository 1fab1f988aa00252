#include "run/csv_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "dos/dos_path.h"
#include "dos/host_file_system.h"
#include "host/signals.h"
#include "run/visible_text.h"

namespace faprobe {

namespace {

constexpr const char* kConfigurationFiles[] = {"DBGROUP.CFG", "SYSPATHS.CFG", "DATABASE.CFG"};

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

int OpenRetried(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `path` for writing without following a link in its last name,
// without emptying it and without waiting for a FIFO's reader. `created`
// tells whether this open made the file.
int OpenForWriting(const std::string& path, bool& created) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  created = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = OpenRetried(path, kFlags | O_CREAT | O_EXCL);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = OpenRetried(path, kFlags);
    if (fd >= 0 || errno != ENOENT) return fd;  // gone meanwhile: make it again
  }
  return -1;
}

// Why the open of `path` failed with `err`, in words.
std::string OpenFailure(const std::string& path, int err) {
  struct stat status {};
  if (err == ELOOP && lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    return "it is a symbolic link, which is not followed (name the file it leads to)";
  }
  if (err == ENXIO && lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    return "no program has the FIFO open for reading";
  }
  return std::strerror(err);
}

// Reads up to `size` bytes from the start of `path`, which must still be
// the file `identity`. Gives 0 or the host error; ESTALE when the name
// leads to another file now.
int ReadStart(const std::string& path, FileIdentity identity, std::size_t size,
              std::string& start) {
  const FileHandle reader(
      OpenRetried(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!reader.isOpen()) return errno;
  struct stat status {};
  if (fstat(reader.get(), &status) != 0) return errno;
  if (!(IdentityOf(status) == identity)) return ESTALE;
  start.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        pread(reader.get(), start.data() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  start.resize(done);
  return 0;
}

// Why the file opened as `file` may not be made into a CSV file of the
// kind, or an empty text when it may.
std::string RefusalOf(const CsvOutputFile& file, const struct stat& status, std::string_view kind,
                      std::string_view header) {
  for (const BoardFile& board : BoardConfigurationFiles()) {
    if (board.identity == file.identity) return "it is the board's " + board.name;
  }
  const bool holdsData = S_ISREG(status.st_mode) ? status.st_size > 0 : S_ISBLK(status.st_mode);
  if (!holdsData) return {};
  std::string start;
  if (const int err = ReadStart(file.path, file.identity, header.size(), start); err != 0) {
    if (err == ESTALE) return "it was replaced while it was opened";
    return "it is not empty and cannot be read to see what it holds: " +
           std::string(std::strerror(err));
  }
  if (start.empty() || start == header) return {};
  return "it is not empty and does not begin with the " + std::string(kind) + "'s header";
}

// Empties a regular file and makes writes to it wait again.
int PrepareForRows(CsvOutputFile& file) {
  const int fd = file.handle.get();
  if (file.regular && ftruncate(fd, 0) != 0) return errno;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

std::string RefusalLine(const std::string& path, std::string_view kind, std::string_view reason) {
  std::string line = "faprobe: cannot write the " + std::string(kind) + " ";
  AppendVisibleHostText(path, line);
  line += ": ";
  AppendVisibleHostText(reason, line);
  line += "; nothing was read or written\n";
  return line;
}

// The line for two outputs of the run that are one file.
std::string SameFileLine(const CsvOutputFile& first, const CsvOutputFile& second) {
  std::string line = "faprobe: --" + first.kind + "=";
  AppendVisibleHostText(first.path, line);
  line += " and --" + second.kind + "=";
  AppendVisibleHostText(second.path, line);
  line += " are the same file: the " + first.kind + " and the " + second.kind +
          " need a file each; nothing was read or written\n";
  return line;
}

// Why the open file `file` may not be emptied for its rows, or an empty
// text when it may.
std::string ReplaceRefusal(const CsvOutputFile& file) {
  struct stat status {};
  if (fstat(file.handle.get(), &status) != 0) return std::strerror(errno);
  return RefusalOf(file, status, file.kind, file.header);
}

}  // namespace

std::vector<BoardFile> BoardConfigurationFiles() {
  std::vector<BoardFile> found;
  HostFileSystem files;
  for (const char* name : kConfigurationFiles) {
    try {
      const HostFilePath host = ResolveRecordFilePath(files, name);
      struct stat status {};
      if (host.exists && stat(host.path.c_str(), &status) == 0) {
        found.push_back({name, IdentityOf(status)});
      }
    } catch (const RunError&) {
      // A path the run cannot open either: no file of the board is there.
    }
  }
  return found;
}

std::string OpenCsvOutputFile(const std::string& path, std::string_view kind,
                              std::string_view header, CsvOutputFile& file) {
  file = CsvOutputFile{};
  file.path = path;
  file.kind = std::string(kind);
  file.header = std::string(header);
  bool created = false;
  file.handle.reset(OpenForWriting(path, created));
  if (!file.handle.isOpen()) return RefusalLine(path, kind, OpenFailure(path, errno));
  struct stat status {};
  if (fstat(file.handle.get(), &status) != 0) {
    const int err = errno;
    file.handle.reset();
    return RefusalLine(path, kind, std::strerror(err));
  }
  file.identity = IdentityOf(status);
  file.regular = S_ISREG(status.st_mode);
  file.created = created;
  return {};
}

std::string StartCsvOutputFiles(const std::vector<CsvOutputFile*>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (files[j]->identity == files[i]->identity) return SameFileLine(*files[j], *files[i]);
    }
  }
  for (const CsvOutputFile* file : files) {
    if (const std::string reason = ReplaceRefusal(*file); !reason.empty()) {
      return RefusalLine(file->path, file->kind, reason);
    }
  }
  // None is refused: only now is any of them emptied.
  for (CsvOutputFile* file : files) {
    int err = PrepareForRows(*file);
    if (err == 0) err = WriteCsvRow(*file, file->header);
    if (err != 0) return RefusalLine(file->path, file->kind, std::strerror(err));
  }
  return {};
}

void AbandonCsvOutputFile(CsvOutputFile& file) {
  struct stat named {};
  const bool made = file.handle.isOpen() && file.created && lstat(file.path.c_str(), &named) == 0 &&
                    IdentityOf(named) == file.identity;
  file.handle.reset();
  file.created = false;
  if (made) (void)unlink(file.path.c_str());
}

namespace {

constexpr std::size_t kHeldBlock = std::size_t{64} * 1024;

// Writes `rows` (whole rows, each ending in CR LF) as WriteCsvRow writes
// one; when only part of them went out, what went out of the last of them
// is cut off again.
int WriteRows(CsvOutputFile& file, std::string_view rows) {
  const int fd = file.handle.get();
  if (fd < 0) return EBADF;
  if (OutputAbandoned(fd)) return 0;
  std::size_t done = 0;
  int err = 0;
  while (done < rows.size()) {
    const ssize_t put = ::write(fd, rows.data() + done, rows.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      if (done < rows.size() && StopWritingAfterSignal(fd, true)) break;
      continue;
    }
    err = put == 0 ? EIO : errno;
    if (StopWritingAfterSignal(fd, false)) {
      err = 0;  // given up after the signal: the row is dropped
      break;
    }
    if (err == EINTR) continue;
    if (PendingSignal() != 0) err = 0;  // the run is ending: no failure
    break;
  }
  if (done == rows.size()) {
    file.wholeLength += static_cast<int64_t>(done);
    return 0;
  }
  // The bytes of a row that went out only in part are cut off again, so
  // the file holds whole rows only; the next row goes where that one began.
  if (file.regular && done > 0) {
    const std::size_t lastEnd = rows.substr(0, done).rfind("\r\n");
    file.wholeLength += static_cast<int64_t>(lastEnd == std::string_view::npos ? 0 : lastEnd + 2);
    if (ftruncate(fd, static_cast<off_t>(file.wholeLength)) == 0) {
      (void)lseek(fd, static_cast<off_t>(file.wholeLength), SEEK_SET);
    }
  }
  return err;
}

}  // namespace

int WriteCsvRow(CsvOutputFile& file, std::string_view row) {
  // A row that came by AddCsvRow goes first.
  if (const int err = FlushCsvRows(file); err != 0) return err;
  return WriteRows(file, row);
}

int AddCsvRow(CsvOutputFile& file, std::string_view row) {
  if (!file.regular) return WriteRows(file, row);
  file.held.append(row);
  return file.held.size() >= kHeldBlock ? FlushCsvRows(file) : 0;
}

int FlushCsvRows(CsvOutputFile& file) {
  if (file.held.empty()) return 0;
  const int err = WriteRows(file, file.held);
  file.held.clear();
  return err;
}

bool IsSameFile(const CsvOutputFile& file, int fd) {
  struct stat status {};
  return file.handle.isOpen() && fstat(fd, &status) == 0 && IdentityOf(status) == file.identity;
}

}  // namespace faprobe
