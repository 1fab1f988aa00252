#include "outputs/metrics_file.h"

#include <algorithm>

#include "base/visible_text.h"
#include "host/environment.h"
#include "host/file.h"
#include "host/file_status.h"
#include "host/host_error.h"
#include "outputs/board_files.h"
#include "terminal/standard_streams.h"

namespace faprobe {

namespace {

// Up to the length of the first line of a metrics file, from the start of
// the regular file `path` opened without following a link. Gives 0 or the
// host error.
int ReadFirstLine(const std::string& path, std::string& start) {
  int err = 0;
  const FileHandle reader(OpenForReadingNoLink(path, err));
  if (!reader.isOpen()) return err;
  start.assign(kMetricsFirstLine.size(), '\0');
  std::size_t done = 0;
  while (done < start.size()) {
    const int64_t got = ReadAt(reader.get(), reinterpret_cast<uint8_t*>(start.data()) + done,
                               start.size() - done, static_cast<int64_t>(done), err);
    if (got < 0) return err;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  start.resize(done);
  return 0;
}

// Why `path` may not be replaced by a metrics file, or an empty text when
// it may (it is not there, is empty, or is an earlier metrics file).
std::string RefusalOf(const std::string& path, const std::vector<FileIdentity>& others,
                      const std::vector<FileIdentity>& boardFiles = {}) {
  FileStatus status;
  const int statusError = StatusOfLink(path, status);
  if (statusError == kHostNoSuchEntry) return {};
  if (statusError != 0) return HostErrorText(statusError);
  if (status.kind == FileKind::kLink) {
    return "it is a symbolic link, which is not followed (name the file it leads to)";
  }
  if (status.kind != FileKind::kRegular) return "it is not a regular file";
  for (const BoardFile& board : BoardFilesOfTheRun()) {
    if (board.identity == status.identity) return "it is the board's " + board.name;
  }
  if (std::find(others.begin(), others.end(), status.identity) != others.end()) {
    return "it is another output of this run";
  }
  if (std::find(boardFiles.begin(), boardFiles.end(), status.identity) != boardFiles.end()) {
    return "it is an area database of the board";
  }
  if (status.size == 0) return {};
  std::string start;
  if (const int err = ReadFirstLine(path, start); err != 0) {
    return "it is not empty and cannot be read to see what it holds: " + HostErrorText(err);
  }
  if (start == kMetricsFirstLine) return {};
  return "it is not empty and does not begin with the line # faprobe metrics";
}

std::string Line(std::string_view head, const std::string& path, std::string_view reason,
                 std::string_view tail) {
  std::string line = "faprobe: " + std::string(head);
  AppendVisibleHostText(path, line);
  line += ": ";
  AppendVisibleHostText(reason, line);
  line += tail;
  line += '\n';
  return line;
}

constexpr std::string_view kRefused = "cannot write the metrics ";
constexpr std::string_view kNothingDone = "; nothing was read or written";

// Writes all of `text` to `fd` from its start. Gives 0 or the host error.
int WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    const int64_t put = WriteAt(fd, reinterpret_cast<const uint8_t*>(text.data()) + done,
                                text.size() - done, static_cast<int64_t>(done), err);
    if (put < 0) return err;
    if (put == 0) return kHostWriteStalled;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace

std::string MetricsFile::Open(const std::string& path,
                              const std::vector<const CsvOutputFile*>& outputs) {
  path_ = path;
  others_.clear();
  for (const CsvOutputFile* output : outputs) others_.push_back(output->identity);
  if (std::string reason = RefusalOf(path, others_); !reason.empty()) {
    return Line(kRefused, path, reason, kNothingDone);
  }
  const std::size_t nameAt = LastNameAt(path);
  temporary_ = path.substr(0, nameAt) + "." + path.substr(nameAt) + ".tmp." +
               std::to_string(ProcessNumber());
  int err = 0;
  handle_.reset(CreateNewFile(temporary_, err));
  if (!handle_.isOpen()) {
    temporary_.clear();
    return Line(kRefused, path, "its temporary file cannot be made: " + HostErrorText(err),
                kNothingDone);
  }
  return {};
}

std::string MetricsFile::Write(const MetricsReport& report) {
  if (!handle_.isOpen()) return {};
  int err = WriteAll(handle_.get(), MetricsText(report));
  if (err == 0) err = FlushToDisk(handle_.get());
  std::string reason = err != 0 ? HostErrorText(err) : RefusalOf(path_, others_, boardFiles_);
  if (reason.empty()) {
    handle_.reset();  // Windows renames no file that is open
    err = RenameOver(temporary_, path_);
    if (err == 0) {
      temporary_.clear();
      return {};
    }
    reason = HostErrorText(err);
    // The temporary file is removed through a handle of its own, so that
    // what goes is the file this run made.
    int openError = 0;
    handle_.reset(OpenForReadingNoLink(temporary_, openError));
  }
  Abandon();
  return Line("the metrics were not written to ", path_, reason, "");
}

void MetricsFile::Abandon() {
  if (handle_.isOpen() && !temporary_.empty()) (void)RemoveOpenFile(handle_.get(), temporary_);
  handle_.reset();
  temporary_.clear();
}

}  // namespace faprobe
