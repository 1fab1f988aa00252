#include "lookahead/lookahead.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "dos/host_file_system.h"
#include "host/file.h"
#include "host/host.h"
#include "lookahead/lookup_warmer.h"
#include "records/records.h"

namespace faprobe {

namespace {

// Descriptors kept free for the scan and the console, beyond those the
// workers may hold for a moment (one listing each).
constexpr int64_t kDescriptorsKeptFree = 64;

// Records ahead of the scan that the workers may take, per worker. Half the
// records of a board may name files that are not there, which cost a worker
// no host call, and the window moves only once half of it is used: with
// four a worker, every worker still has a file to warm when the storage
// answers side by side. (How far ahead in time is bounded by the policy.)
constexpr int64_t kWindowPerWorker = 4;

// Records the workers read from the database at once: one read for a
// window's worth of records instead of one per record.
constexpr int64_t kRecordsPerRead = 64;

// Records `first` on of the database, as read at once; `count` of them
// are there (fewer at its end).
struct RecordBlock {
  int64_t first = 0;
  int64_t count = 0;
  std::vector<uint8_t> bytes;
};

// What the workers of one area share; read only once built. The last
// worker to let it go closes the handle: a worker may come back from a
// long host call after the area's scan is over.
struct AreaWork {
  Host* host = nullptr;  // the host of the area database
  FileHandle readOnly;
  std::string directory;  // the area's file path without blanks at either end
  std::unique_ptr<LookupWarmer> warmer;
  std::mutex blockMutex;  // held while the block is read, so that it is read once
  RecordBlock block;      // the records read last
};

// Record `recordNumber` of the area's database, from the block read last or
// from a block read now that begins with it (the workers go forward). False
// past the end or when it cannot be read.
bool ReadRecord(AreaWork& area, int64_t recordNumber, FileRecord& record) {
  const std::lock_guard<std::mutex> lock(area.blockMutex);
  RecordBlock& block = area.block;
  if (recordNumber < block.first || recordNumber >= block.first + block.count) {
    block.bytes.resize(static_cast<std::size_t>(kRecordsPerRead * kFileRecordLength));
    const HostResult<std::size_t> got = area.host->ReadAt(
        area.readOnly, block.bytes, LookaheadRecordOffset(recordNumber, kFileRecordLength));
    block.first = recordNumber;
    block.count = got.ok() ? static_cast<int64_t>(got.value()) / kFileRecordLength : 0;
    if (block.count == 0) {
      return false;  // a part of a record at the end reads as zeros for the scan
    }
  }
  const auto at = static_cast<std::size_t>((recordNumber - block.first) * kFileRecordLength);
  std::copy_n(block.bytes.begin() + static_cast<std::ptrdiff_t>(at), record.bytes.size(),
              record.bytes.begin());
  return true;
}

// One record ahead of the scan: its file name, the path the scan will look
// up (built as the scan builds it), and the calls that lookup will make.
void WarmRecord(AreaWork& area, int64_t recordNumber, const std::atomic<bool>& stop) {
  FileRecord record;
  if (!ReadRecord(area, recordNumber, record) || stop.load(std::memory_order_relaxed)) {
    return;  // bytes past the end read as zeros for the scan; nothing to warm
  }
  std::string path = area.directory;
  AppendToDirectory(path, trimBlanks(fileName(record)));
  area.warmer->Warm(path, stop);
}

}  // namespace

int LookaheadWorkersFromEnvironment() {
  int workers = kDefaultLookaheadWorkers;
  // Read on the scan's thread before any worker exists.
  // NOLINTNEXTLINE(concurrency-mt-unsafe)
  if (const char* text = std::getenv("FAPROBE_LOOKAHEAD"); text != nullptr && *text != '\0') {
    const std::string_view value(text);
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size() && number >= 0) {
      workers = static_cast<int>(std::min<long long>(number, kMaxLookaheadWorkers));
    } else if (end == value.data() + value.size() && error == std::errc::result_out_of_range) {
      workers = kMaxLookaheadWorkers;
    }
  }
  // Each worker may hold a directory open for a moment; the scan's own
  // opens must never find the descriptors used up by them.
  if (const int64_t limit = DescriptorLimit(); workers > 0 && limit >= 0) {
    const int64_t room = limit > kDescriptorsKeptFree ? (limit - kDescriptorsKeptFree) / 2 : 0;
    workers = static_cast<int>(std::min<int64_t>(workers, room));
  }
  return workers;
}

Lookahead::Lookahead(int workers, WarmerHost& host, const Clock& clock)
    : host_(host),
      clock_(clock),
      pool_(workers, static_cast<int64_t>(workers) * kWindowPerWorker,
            LookaheadPool::Concurrency::kProbed, clock) {}

Lookahead::~Lookahead() = default;  // the pool ends the batch

void Lookahead::StartArea(HostFileSystem& files, const RecordFile& areaFile,
                          std::string_view areaDirectory, int64_t recordCount) {
  EndArea();
  if (pool_.Workers() == 0 || !areaFile.handle.isOpen() || recordCount <= 0) {
    return;
  }
  // A handle of the workers' own, opened anew on the scan's file, read
  // only: its offset and its closing are no concern of the scan's.
  HostResult<FileHandle> reopened = files.host.ReopenForReading(areaFile.handle);
  if (!reopened.ok()) {
    return;
  }
  auto area = std::make_shared<AreaWork>();
  area->host = &files.host;
  area->readOnly = std::move(reopened.value());
  area->directory.assign(trimBlanks(areaDirectory));
  area->warmer = std::make_unique<LookupWarmer>(CurrentDriveView(files.drives), host_, clock_);
  pool_.BeginBatch(recordCount, [area](int64_t item, const std::atomic<bool>& stop) {
    WarmRecord(*area, item, stop);
  });
}

void Lookahead::EndArea() {
  pool_.EndBatch();  // returns at once; the workers in an item stop after their host call
}

}  // namespace faprobe
