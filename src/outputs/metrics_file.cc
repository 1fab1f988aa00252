#include "outputs/metrics_file.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/visible_text.h"
#include "host/environment.h"
#include "host/file.h"
#include "host/file_status.h"
#include "host/host.h"
#include "host/host_error.h"
#include "outputs/board_files.h"

namespace faprobe {

namespace {

// Up to the length of the first line of a metrics file, from the start of
// the regular file `path` opened without following a link. Gives 0 or the
// host error.
int ReadFirstLine(Host& host, const std::string& path, std::string& start) {
  const HostResult<FileHandle> reader = host.OpenForReadingNoLink(path);
  if (!reader.ok()) return reader.error();
  std::vector<uint8_t> bytes(kMetricsFirstLine.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const HostResult<std::size_t> got =
        host.ReadAt(reader.value(), std::span(bytes).subspan(done), static_cast<int64_t>(done));
    if (!got.ok()) return got.error();
    if (got.value() == 0) break;
    done += got.value();
  }
  start.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(done));
  return 0;
}

// Why `path` may not be replaced by a metrics file, or an empty text when
// it may (it is not there, is empty, or is an earlier metrics file).
std::string RefusalOf(Host& host, const std::string& path, const std::vector<FileIdentity>& others,
                      const std::vector<FileIdentity>& boardFiles = {}) {
  const HostResult<FileStatus> stated = host.StatusOfLink(path);
  if (stated.error() == kHostNoSuchEntry) return {};
  if (!stated.ok()) return stated.errorText();
  const FileStatus& status = stated.value();
  if (status.kind == FileKind::kLink) {
    return "it is a symbolic link, which is not followed (name the file it leads to)";
  }
  if (status.kind != FileKind::kRegular) return "it is not a regular file";
  for (const BoardFile& board : BoardFilesOfTheRun(host)) {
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
  if (const int err = ReadFirstLine(host, path, start); err != 0) {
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

// Writes all of `text` to `file` from its start. Gives 0 or the host error.
int WriteAll(Host& host, const FileHandle& file, std::string_view text) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const HostResult<std::size_t> put =
        host.WriteAt(file, bytes.subspan(done), static_cast<int64_t>(done));
    if (!put.ok()) return put.error();
    if (put.value() == 0) return kHostWriteStalled;
    done += put.value();
  }
  return 0;
}

}  // namespace

std::string MetricsFile::Open(const std::string& path,
                              const std::vector<const CsvOutputFile*>& outputs) {
  path_ = path;
  others_.clear();
  for (const CsvOutputFile* output : outputs) others_.push_back(output->identity);
  if (std::string reason = RefusalOf(host_, path, others_); !reason.empty()) {
    return Line(kRefused, path, reason, kNothingDone);
  }
  const std::size_t nameAt = LastNameAt(path);
  temporary_ = path.substr(0, nameAt) + "." + path.substr(nameAt) + ".tmp." +
               std::to_string(ProcessNumber());
  HostResult<FileHandle> made = host_.CreateNewFile(temporary_);
  if (!made.ok()) {
    temporary_.clear();
    return Line(kRefused, path, "its temporary file cannot be made: " + made.errorText(),
                kNothingDone);
  }
  handle_ = std::move(made.value());
  return {};
}

std::string MetricsFile::Write(const MetricsReport& report) {
  if (!handle_.isOpen()) return {};
  int err = WriteAll(host_, handle_, MetricsText(report));
  if (err == 0) err = host_.FlushToDisk(handle_).error();
  std::string reason =
      err != 0 ? HostErrorText(err) : RefusalOf(host_, path_, others_, boardFiles_);
  if (reason.empty()) {
    handle_.reset();  // Windows renames no file that is open
    const HostStatus renamed = host_.RenameOver(temporary_, path_);
    if (renamed.ok()) {
      temporary_.clear();
      return {};
    }
    reason = renamed.text();
    // The temporary file is removed through a handle of its own, so that
    // what goes is the file this run made.
    handle_ = std::move(host_.OpenForReadingNoLink(temporary_).value());
  }
  Abandon();
  return Line("the metrics were not written to ", path_, reason, "");
}

void MetricsFile::Abandon() {
  if (handle_.isOpen() && !temporary_.empty()) (void)host_.RemoveOpenFile(handle_, temporary_);
  handle_.reset();
  temporary_.clear();
}

}  // namespace faprobe
