// The guard of the write-backs on a host in memory, where another program's
// cut, a signal, a full disk or a call that hangs comes exactly where a
// test puts it. Runs alike on every host.
#include "records/write_back_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "dos/host_file_system.h"
#include "host/environment.h"
#include "records/record_file.h"
#include "support/fake_host.h"
#include "support/raised_error.h"

namespace faprobe {
namespace {

using test::FakeHost;
using test::HostCall;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kLength = 100;
constexpr std::size_t kRecords = 5;
const std::string kArea = "/board/AREA.DAT";

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// `bytes` with `value` put in [from, to).
Bytes With(Bytes bytes, std::size_t from, std::size_t to, uint8_t value) {
  if (bytes.size() < to) bytes.resize(to);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to), value);
  return bytes;
}

// Bytes [from, to) of the pattern.
Bytes Slice(std::size_t from, std::size_t to) {
  const Bytes whole = Pattern(to);
  return Bytes(whole.begin() + static_cast<std::ptrdiff_t>(from), whole.end());
}

Bytes Cut(Bytes bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

class WriteBackGuardTest : public testing::Test {
 protected:
  WriteBackGuardTest() {
    if (const char* was = std::getenv("FAPROBE_DRIVE_Q")) saved_ = was;
    SetEnvironmentValue("FAPROBE_DRIVE_Q", "/board");
    host_.AddFile(kArea, Pattern(kRecords * kLength));
    file_.Open(files_, "Q:\\AREA.DAT", kLength);
  }
  ~WriteBackGuardTest() override { SetEnvironmentValue("FAPROBE_DRIVE_Q", saved_); }

  // The write-back of record n as the scan makes it: the proving read,
  // bytes first to last set to `value`, the write of that span.
  bool WriteBack(int64_t n, std::size_t first, std::size_t last, uint8_t value = 0xEE) {
    Bytes record(kLength);
    if (!file_.RereadForWriteBack(n, record)) return false;
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(first),
              record.begin() + static_cast<std::ptrdiff_t>(last + 1), value);
    file_.WriteRecordSpan(n, record, first, last);
    return true;
  }

  std::optional<std::string> saved_;
  FakeHost host_;
  HostFileSystem files_{host_};
  RecordFile file_;
};

// Another program cuts the area database to 150 bytes (record 2 is bytes
// 100 to 199) at one point of the write-back of bytes 10 to 59 of record 2.
// Before the proving read, nothing is written; between it and the write,
// or after the write, the look at the length tells the cut, and the file
// is left as the cut and the write made it, never mended.
TEST_F(WriteBackGuardTest, ACutAnywhereInAWriteBackIsToldAndNeverMended) {
  const struct {
    const char* name;
    bool afterCall;  // the cut comes just after the call (else just before)
    HostCall call;
    bool written;        // the write-back was made
    int64_t cutRecord;   // the record FinishWrites names, 0 none
    bool mayHaveGrown;   // the write ended past the cut
    std::size_t length;  // the file's length at the end
  } cases[] = {
      {"before the proving read", false, HostCall::kReadAt, false, 0, false, 150},
      {"between the proving read and the write", true, HostCall::kReadAt, true, 2, true, 160},
      {"after the write", true, HostCall::kWriteAt, true, 2, false, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.AddFile(kArea, Pattern(kRecords * kLength));
    file_.Open(files_, "Q:\\AREA.DAT", kLength);
    const auto cut = [](FakeHost& host) { host.Cut(kArea, 150); };
    if (c.afterCall) {
      host_.After(c.call, kArea, cut);
    } else {
      host_.Before(c.call, kArea, cut);
    }
    EXPECT_EQ(WriteBack(2, 10, 59), c.written);
    // A later write-back after a cut is refused: its proof sees the file
    // shorter than the one before it proved.
    EXPECT_FALSE(WriteBack(3, 0, 9));
    const CutAfterWrite seen = file_.FinishWrites();
    EXPECT_EQ(seen.record, c.cutRecord);
    EXPECT_EQ(seen.mayHaveGrown(), c.mayHaveGrown);
    if (c.cutRecord != 0) {
      EXPECT_EQ(seen.proved, 300);  // the proof read records 2 and 3 whole
      EXPECT_EQ(seen.now, static_cast<int64_t>(c.length));
      EXPECT_EQ(seen.writeEnd, 160);
    }
    Bytes expected = Cut(Pattern(kRecords * kLength), 150);
    if (c.written) expected = Cut(With(expected, 110, 160, 0xEE), c.length);
    EXPECT_EQ(host_.Bytes(kArea), expected);
    file_.Close();
  }
}

// A signal that interrupts a read or a write after part of its bytes: the
// rest is read or written at once, and nothing is taken for a cut or a
// full disk.
TEST_F(WriteBackGuardTest, AnInterruptedReadOrWriteGoesOnWithTheRest) {
  const struct {
    const char* name;
    HostCall call;
    std::size_t moved;
  } cases[] = {
      {"a read of the proof, within record 2", HostCall::kReadAt, 30},
      {"a read of the proof, within record 3", HostCall::kReadAt, 130},
      {"the write of the span", HostCall::kWriteAt, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.AddFile(kArea, Pattern(kRecords * kLength));
    file_.Open(files_, "Q:\\AREA.DAT", kLength);
    host_.Interrupt(c.call, kArea, c.moved);
    const int reads = host_.Calls(HostCall::kReadAt);
    const int writes = host_.Calls(HostCall::kWriteAt);
    EXPECT_TRUE(WriteBack(2, 10, 59));
    // Record 3 comes from the proof's read, whole, without a read of its own.
    Bytes record(kLength);
    EXPECT_TRUE(file_.ReadWholeRecord(3, record));
    EXPECT_EQ(record, Slice(200, 300));
    EXPECT_EQ(file_.FinishWrites().record, 0);
    EXPECT_EQ(host_.Bytes(kArea), With(Pattern(kRecords * kLength), 110, 160, 0xEE));
    const bool read = c.call == HostCall::kReadAt;
    EXPECT_EQ(host_.Calls(HostCall::kReadAt) - reads, read ? 2 : 1);
    EXPECT_EQ(host_.Calls(HostCall::kWriteAt) - writes, read ? 1 : 2);
    file_.Close();
  }
  // A plain read of a record is read whole too.
  host_.Interrupt(HostCall::kReadAt, kArea, 40);
  file_.Open(files_, "Q:\\AREA.DAT", kLength);
  Bytes record(kLength);
  EXPECT_TRUE(file_.ReadWholeRecord(5, record));
  EXPECT_EQ(record, Slice(400, 500));
}

// A full disk: a write that stores nothing ends the run with its error; one
// that stores part and then nothing more has that part put back as it was
// read, so the record is never left half new, and ends with "Disk full".
TEST_F(WriteBackGuardTest, AFullDiskLeavesTheRecordAsItWasRead) {
  const struct {
    const char* name;
    std::size_t stored;  // bytes the first write stores; 0: it fails at once
    int writes;          // the writes made, the one that puts the part back among them
  } cases[] = {
      {"no room at all", 0, 1},
      {"room for part of the span", 20, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.AddFile(kArea, Pattern(kRecords * kLength));
    file_.Open(files_, "Q:\\AREA.DAT", kLength);
    const int writes = host_.Calls(HostCall::kWriteAt);
    if (c.stored == 0) {
      host_.Fail(HostCall::kWriteAt, kArea, kHostDiskFull);
    } else {
      host_.Interrupt(HostCall::kWriteAt, kArea, c.stored);
      host_.Fail(HostCall::kWriteAt, kArea, kHostDiskFull, 1, 1);
    }
    EXPECT_EQ(test::RaisedError([&] { WriteBack(2, 10, 59); }), kDiskFull);
    EXPECT_EQ(host_.Bytes(kArea), Pattern(kRecords * kLength));
    EXPECT_EQ(host_.Calls(HostCall::kWriteAt) - writes, c.writes);
    file_.Close();
  }
}

// The bytes that a failed write puts back are those of the record as its
// read found it, wherever that read left them: the record held from the
// proof of the one before, the record's own proof, or a read of it alone.
// Record 2 is read one of those ways and then written, the disk full after
// 20 bytes; the file must end as it was but for record 1's write-back.
TEST_F(WriteBackGuardTest, AFullDiskPutsBackTheRecordAsItsReadFoundIt) {
  const struct {
    const char* name;
    bool proveRecord1;  // record 1 written back first: record 2 held from its proof
    bool readRecord2;   // record 2 read as the scan reads it before its proof
    bool proveRecord2;  // record 2 proved before its write
  } cases[] = {
      {"held from record 1's proof", true, true, false},
      {"held, then proved", true, true, true},
      {"proved alone", false, false, true},
      {"read alone", false, true, false},
      {"read alone, then proved", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.AddFile(kArea, Pattern(kRecords * kLength));
    file_.Open(files_, "Q:\\AREA.DAT", kLength);
    Bytes expected = Pattern(kRecords * kLength);
    if (c.proveRecord1) {
      ASSERT_TRUE(WriteBack(1, 0, 9, 0x55));
      expected = With(expected, 0, 10, 0x55);
    }
    Bytes record(kLength);
    if (c.readRecord2) {
      EXPECT_TRUE(file_.ReadWholeRecord(2, record));
      EXPECT_EQ(record, Slice(100, 200));
    }
    if (c.proveRecord2) {
      ASSERT_TRUE(file_.RereadForWriteBack(2, record));
    }
    std::fill(record.begin() + 10, record.begin() + 60, uint8_t{0xEE});
    host_.Interrupt(HostCall::kWriteAt, kArea, 20);
    host_.Fail(HostCall::kWriteAt, kArea, kHostDiskFull, 1, 1);
    EXPECT_EQ(test::RaisedError([&] { file_.WriteRecordSpan(2, record, 10, 59); }), kDiskFull);
    EXPECT_EQ(host_.Bytes(kArea), expected);
    file_.Close();
  }
}

// A write that hangs (a share whose server does not answer) while another
// program cuts the file: once it is released, the write has been made,
// and the look after it tells the cut.
TEST_F(WriteBackGuardTest, AHungWriteReleasedLaterIsJudgedByTheFileAsItIsThen) {
  host_.Hang(HostCall::kWriteAt, kArea);
  std::atomic<bool> done{false};
  int raised = -1;
  std::thread writer([&] {
    raised = test::RaisedError([&] { WriteBack(2, 10, 59); });
    done = true;
  });
  const bool hung = host_.WaitUntilHung();
  EXPECT_FALSE(done);
  host_.Cut(kArea, 150);
  host_.Release();
  writer.join();
  ASSERT_TRUE(hung);
  EXPECT_EQ(raised, 0);
  const CutAfterWrite seen = file_.FinishWrites();
  EXPECT_EQ(seen.record, 2);
  EXPECT_TRUE(seen.mayHaveGrown());
  EXPECT_EQ(host_.Bytes(kArea), With(Cut(Pattern(kRecords * kLength), 150), 110, 160, 0xEE));
}

// Another program writes record 2 between the proving read and the write:
// what it wrote outside the span survives, the span holds the rules' bytes.
TEST_F(WriteBackGuardTest, AnotherWritersBytesOutsideTheSpanSurvive) {
  host_.After(HostCall::kReadAt, kArea, [](FakeHost& host) {
    host.Poke(kArea, 100, Bytes(10, 0x11));  // before the span
    host.Poke(kArea, 190, Bytes(10, 0x22));  // after it
  });
  EXPECT_TRUE(WriteBack(2, 40, 59));
  EXPECT_EQ(file_.FinishWrites().record, 0);
  Bytes expected = With(Pattern(kRecords * kLength), 100, 110, 0x11);
  expected = With(expected, 140, 160, 0xEE);
  expected = With(expected, 190, 200, 0x22);
  EXPECT_EQ(host_.Bytes(kArea), expected);
  EXPECT_EQ(host_.Calls(HostCall::kFlushToDisk, kArea), 1);
}

}  // namespace
}  // namespace faprobe
