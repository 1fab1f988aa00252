#include "outputs/csv_output_file.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/error.h"
#include "base/visible_text.h"
#include "host/file_status.h"
#include "host/host.h"
#include "host/host_error.h"
#include "host/signals.h"
#include "outputs/board_files.h"

namespace faprobe {

namespace {

// Opens `path` for writing without following a link in its last name,
// without emptying it and without waiting for a FIFO's reader. `created`
// tells whether this open made the file.
HostResult<FileHandle> OpenForWriting(Host& host, const std::string& path, bool& created) {
  created = false;
  HostResult<FileHandle> opened = HostStatus::Failed(kHostEntryExists);
  for (int attempt = 0; attempt < 3; ++attempt) {
    opened = host.OpenOutputFile(path, true);
    if (opened.ok()) {
      created = true;
      return opened;
    }
    if (opened.error() != kHostEntryExists) return opened;
    opened = host.OpenOutputFile(path, false);
    if (opened.error() != kHostNoSuchEntry) return opened;  // gone meanwhile: make it again
  }
  return opened;
}

// Why the open of `path` failed with `err`, in words.
std::string OpenFailure(Host& host, const std::string& path, int err) {
  if (err == kHostLinkNotFollowed || err == kHostNoReader) {
    const HostResult<FileStatus> status = host.StatusOfLink(path);
    if (err == kHostLinkNotFollowed && status.ok() && status.value().kind == FileKind::kLink) {
      return "it is a symbolic link, which is not followed (name the file it leads to)";
    }
    if (err == kHostNoReader && status.ok() && status.value().kind == FileKind::kFifo) {
      return "no program has the FIFO open for reading";
    }
  }
  return HostErrorText(err);
}

// Reads up to `size` bytes from the start of `path`, which must still be
// the file `identity`. Gives 0 or the host error; kHostReplaced when the
// name leads to another file now.
int ReadStart(Host& host, const std::string& path, FileIdentity identity, std::size_t size,
              std::string& start) {
  const HostResult<FileHandle> reader = host.OpenForReadingNoLink(path);
  if (!reader.ok()) return reader.error();
  const HostResult<FileStatus> status = host.StatusOfOpenFile(reader.value());
  if (!status.ok()) return status.error();
  if (!(status.value().identity == identity)) return kHostReplaced;
  start.assign(size, '\0');
  const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(start.data()), size);
  std::size_t done = 0;
  while (done < size) {
    const HostResult<std::size_t> got =
        host.ReadAt(reader.value(), bytes.subspan(done), static_cast<int64_t>(done));
    if (!got.ok()) return got.error();
    if (got.value() == 0) break;
    done += got.value();
  }
  start.resize(done);
  return 0;
}

// Whether `start`, the first bytes of a file, begins as one of `starts`.
bool BeginsAsOneOf(std::string_view start, const std::vector<std::string>& starts) {
  for (const std::string& known : starts) {
    if (!known.empty() && start.starts_with(known)) return true;
  }
  return false;
}

// Why the file opened as `file` may not be made into a CSV file of the
// kind, or an empty text when it may.
std::string RefusalOf(const CsvOutputFile& file, const FileStatus& status, std::string_view kind,
                      const std::vector<std::string>& starts) {
  Host& host = *file.host;
  for (const BoardFile& board : BoardFilesOfTheRun(host)) {
    if (board.identity == file.identity) return "it is the board's " + board.name;
  }
  const bool holdsData =
      status.kind == FileKind::kRegular ? status.size > 0 : status.kind == FileKind::kBlockDevice;
  if (!holdsData) return {};
  std::size_t longest = 0;
  for (const std::string& known : starts) longest = std::max(longest, known.size());
  std::string start;
  if (const int err = ReadStart(host, file.path, file.identity, longest, start); err != 0) {
    if (err == kHostReplaced) return "it was replaced while it was opened";
    return "it is not empty and cannot be read to see what it holds: " + HostErrorText(err);
  }
  if (start.empty() || BeginsAsOneOf(start, starts)) return {};
  return "it is not empty and does not begin with the " + std::string(kind) + "'s header";
}

// Empties a regular file and makes writes to it wait again.
int PrepareForRows(CsvOutputFile& file) {
  if (file.regular) {
    if (const HostStatus cut = file.host->CutFile(file.handle, 0); !cut.ok()) return cut.error();
  }
  return file.host->MakeWritesWait(file.handle).error();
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
  const HostResult<FileStatus> status = file.host->StatusOfOpenFile(file.handle);
  if (!status.ok()) return status.errorText();
  return RefusalOf(file, status.value(), file.kind, file.starts);
}

}  // namespace

std::string OpenCsvOutputFile(Host& host, const std::string& path, std::string_view kind,
                              std::string_view header, CsvOutputFile& file,
                              std::vector<std::string> starts) {
  file = CsvOutputFile{};
  file.host = &host;
  file.path = path;
  file.kind = std::string(kind);
  file.header = std::string(header);
  file.starts = std::move(starts);
  file.starts.push_back(file.header);
  bool created = false;
  HostResult<FileHandle> opened = OpenForWriting(host, path, created);
  if (!opened.ok()) return RefusalLine(path, kind, OpenFailure(host, path, opened.error()));
  file.handle = std::move(opened.value());
  const HostResult<FileStatus> stated = host.StatusOfOpenFile(file.handle);
  if (!stated.ok()) {
    std::string reason = stated.errorText();
    // A file that this open made is removed again when the host can do so
    // without its status; else the line names it.
    if (created && !host.RemoveOpenFile(file.handle, path).ok()) {
      reason += "; the empty file " + path + " that this open made is left there";
    }
    file.handle.reset();
    return RefusalLine(path, kind, reason);
  }
  file.identity = stated.value().identity;
  file.regular = stated.value().kind == FileKind::kRegular;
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
    if (err == 0 && !file->header.empty()) err = WriteCsvRow(*file, file->header);
    if (err != 0) return RefusalLine(file->path, file->kind, HostErrorText(err));
  }
  return {};
}

void AbandonCsvOutputFile(CsvOutputFile& file) {
  // Removed while it is still open: through its handle, or by its name
  // checked against it just before (file.h).
  if (file.handle.isOpen() && file.created) (void)file.host->RemoveOpenFile(file.handle, file.path);
  file.handle.reset();
  file.created = false;
}

namespace {

constexpr std::size_t kHeldBlock = std::size_t{64} * 1024;

// Writes `rows` (whole rows, each ending in a line feed) as WriteCsvRow writes
// one; when only part of them went out, what went out of the last of them
// is cut off again.
int WriteRows(CsvOutputFile& file, std::string_view rows) {
  if (!file.handle.isOpen()) return kHostNotOpen;
  Host& host = *file.host;
  if (host.OutputAbandoned(file.handle)) return 0;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(rows.data()), rows.size());
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const HostResult<std::size_t> put = host.WriteSome(file.handle, bytes.subspan(done));
    if (put.ok() && put.value() > 0) {
      done += put.value();
      if (done < bytes.size() && host.StopWritingAfterSignal(file.handle, true)) break;
      continue;
    }
    err = put.ok() ? kHostWriteStalled : put.error();
    if (host.StopWritingAfterSignal(file.handle, false)) {
      err = 0;  // given up after the signal: the row is dropped
      break;
    }
    if (err == kHostInterrupted) continue;
    if (PendingSignal() != 0) err = 0;  // the run is ending: no failure
    break;
  }
  if (done == bytes.size()) {
    file.wholeLength += static_cast<int64_t>(done);
    return 0;
  }
  // The bytes of a row that went out only in part are cut off again, so
  // the file holds whole rows only; the next row goes where that one began.
  // Every row ends in a line feed (CR LF, or LF in JSON Lines) and holds
  // none before it.
  if (file.regular && done > 0) {
    const std::size_t lastEnd = rows.substr(0, done).rfind('\n');
    file.wholeLength += static_cast<int64_t>(lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
    if (host.CutFile(file.handle, file.wholeLength).ok()) {
      (void)host.SetWritePosition(file.handle, file.wholeLength);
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

bool IsSameFile(const CsvOutputFile& file, Host& host, const FileHandle& other) {
  if (!file.handle.isOpen()) return false;
  const HostResult<FileStatus> status = host.StatusOfOpenFile(other);
  return status.ok() && status.value().identity == file.identity;
}

}  // namespace faprobe
