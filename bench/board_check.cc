// The after-run check of a benchmark board.
#include "board_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "support/expected_records.h"

namespace faprobe::bench {
namespace {

// Compares the databases that a run left behind with what they should hold, without a stored copy.
// For each record Expected generates the original again, decides from FileOnDisk whether the run
// should have found its file, and applies the matching rule from the test support code.
// CheckAreaDatabases compares the bytes and passes each mismatch to Note, which gathers them in
// one BoardCheck. The shape must be the one the board was made with, or the originals themselves
// differ.
constexpr size_t kReportLines = 8;

// Counts every difference but keeps the text of the first eight only, so a board that is wrong
// throughout gives a short report with the full count.
void Note(BoardCheck& check, const std::string& line) {
  ++check.differences;
  if (check.report.size() < kReportLines) check.report.push_back(line);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return false;
  }
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // An early end or a read error stops the loop, and the function still returns true with the
    // bytes it got. The callers compare the length, so a short read is reported there.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  bytes.resize(done);
  return true;
}

// The stamp text of a file's modification time, made by the C library:
// local time, the seconds rounded down to the even second that the DOS
// directory keeps, as "Www Mmm DD, YYYY HH:MM:SS" (the C locale's names).
std::string StampOf(int64_t mtime) {
  time_t seconds = static_cast<time_t>(mtime);
  tm local{};
  // Uses the time zone of the checking process. The run script sets TZ=UTC for FAPROBE, so the
  // check needs a zone with the same local time for the stamps to agree.
  localtime_r(&seconds, &local);
  // Clears the lowest bit: 59 becomes 58, and 58 stays.
  local.tm_sec &= ~1;
  char text[64];
  size_t length = std::strftime(text, sizeof text, "%a %b %d, %Y %H:%M:%S", &local);
  return std::string(text, length);
}

std::string Expected(const BoardShape& shape, int area, int n, bool foundByAnyCase) {
  FileRecordBytes original = OriginalRecord(shape, area, n);
  std::string record(original.begin(), original.end());
  DiskFile file = FileOnDisk(shape, area, n);
  std::string recordName = RecordFileName(shape, area, n);
  size_t first = recordName.find_first_not_of(' ');
  size_t last = recordName.find_last_not_of(' ');
  // Trims the blanks as FileOnDisk does, so the two names differ only when the file was given
  // another letter case.
  bool exact = file.present && recordName.substr(first, last - first + 1) == file.diskName;
  // A file on disk under another case counts as missing when the run finds exact names only.
  if (!file.present || !(foundByAnyCase || exact)) return test::AfterMissing(std::move(record));
  // Left empty when the run does not use /S, which is different from a size of 0, a value that
  // files on the board do have.
  std::optional<int32_t> size;
  if (shape.showSize) size = file.size;
  std::string stamp;
  if (shape.stampDate) stamp = StampOf(file.mtime);
  return test::AfterFound(std::move(record), size,
                          shape.stampDate ? std::optional<std::string_view>(stamp) : std::nullopt);
}

// Byte positions count from 0 and values are shown as unsigned numbers. The caller must supply at
// least as many actual bytes as the expected text has.
std::string FirstDifference(const uint8_t* actual, const std::string& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto wanted = static_cast<uint8_t>(expected[i]);
    if (actual[i] != wanted) {
      return "byte " + std::to_string(i) + " is " + std::to_string(actual[i]) + ", expected " +
             std::to_string(wanted);
    }
  }
  return "no difference";
}

}  // namespace

BoardCheck CheckAreaDatabases(const BoardShape& shape, const std::string& root,
                              bool foundByAnyCase) {
  BoardCheck check;
  std::string bytes;
  const size_t length = static_cast<size_t>(kFileRecordLength);
  for (int area = 1; area <= shape.areas; ++area) {
    std::string path = AreaDatabaseHostPath(root, area);
    if (!ReadWholeFile(path, bytes)) {
      Note(check, path + ": cannot be read");
      continue;
    }
    // Must come before the loop below, which takes its pointers from the record count and would
    // read past the end of a shorter file.
    if (bytes.size() != static_cast<size_t>(shape.recordsPerArea) * length) {
      Note(check, path + ": length " + std::to_string(bytes.size()) + " changed");
      continue;
    }
    for (int n = 1; n <= shape.recordsPerArea; ++n) {
      std::string expected = Expected(shape, area, n, foundByAnyCase);
      const auto* actual =
          reinterpret_cast<const uint8_t*>(bytes.data()) + static_cast<size_t>(n - 1) * length;
      if (std::memcmp(actual, expected.data(), length) != 0) {
        Note(check,
             path + " record " + std::to_string(n) + ": " + FirstDifference(actual, expected));
      }
    }
  }
  // The area that is never chosen stays as generated.
  std::string lowerPath = LowerAreaDatabaseHostPath(root);
  // The length is looked at only after a successful read, because a failed one can leave the
  // previous area's bytes in the buffer.
  if (!ReadWholeFile(lowerPath, bytes) ||
      bytes.size() != static_cast<size_t>(kLowerAreaRecords) * length) {
    Note(check, lowerPath + ": missing or its length changed");
  } else {
    for (int n = 1; n <= kLowerAreaRecords; ++n) {
      FileRecordBytes original = OriginalRecord(shape, shape.areas + 1, n);
      if (std::memcmp(bytes.data() + static_cast<size_t>(n - 1) * length, original.data(),
                      length) != 0) {
        Note(check, lowerPath + " record " + std::to_string(n) + " changed");
      }
    }
  }
  // The last record of DATABASE.CFG is never visited, so its database is
  // never created.
  struct stat info {};
  // Success of stat is the bad case here: the file exists.
  if (stat(NeverAreaDatabaseHostPath(root).c_str(), &info) == 0) {
    Note(check, NeverAreaDatabaseHostPath(root) + " exists: the last area was visited");
  }
  return check;
}

}  // namespace faprobe::bench
