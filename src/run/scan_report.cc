#include "run/scan_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "base/error.h"
#include "host/host_error.h"
#include "console/redirected_output.h"
#include "run/local_time_text.h"
#include "run/visible_text.h"

namespace faprobe {

namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

std::string_view OutcomeWord(ReportOutcome outcome) {
  switch (outcome) {
    case ReportOutcome::kFound:
      return "found";
    case ReportOutcome::kMissing:
      return "missing";
    case ReportOutcome::kSkipped:
      return "skipped";
  }
  return "missing";
}

}  // namespace

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string ReportHeader() {
  return "area,title,record,path,outcome,size,modified,host_path,note" + std::string(kCsvLineEnd);
}

std::string ReportLine(const ReportRow& row) {
  const std::string fields[] = {
      VisibleCp437(std::string_view(&row.areaId, 1)),
      VisibleCp437(DropTrailingBlanksAndNuls(row.title)),
      std::to_string(row.record),
      VisibleCp437(row.path),
      std::string(OutcomeWord(row.outcome)),
      row.size ? std::to_string(*row.size) : std::string(),
      row.modified ? LocalIso8601(*row.modified) : std::string(),
      VisibleHostText(row.hostPath),
      VisibleHostText(row.note),
  };
  std::string line;
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  line += kCsvLineEnd;
  return line;
}

void RaiseReportError(int err, const std::string& path, std::source_location where) {
  RunError error(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
  error.hostPath = path;
  throw error;
}

void WriteReportRefusal(const std::string& path, int err) {
  std::string line = "faprobe: cannot write the report ";
  AppendVisibleHostText(path, line);
  line += ": ";
  AppendVisibleHostText(std::strerror(err), line);
  line += "; nothing was read or written\n";
  (void)WriteAllBytes(STDERR_FILENO, line);
}

ScanReport::~ScanReport() { Close(); }

int ScanReport::Open(const std::string& path) {
  Close();
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  fd_ = fd;
  path_ = path;
  return Write(ReportHeader());
}

int ScanReport::Add(const ReportRow& row) { return Write(ReportLine(row)); }

int ScanReport::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

void ScanReport::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace faprobe
