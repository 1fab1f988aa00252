// The benchmark board generator. Every byte comes from a hash of the seed,
// the area and the record number, so a board can be made again, and checked
// later, without keeping a copy of it.
#include "board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace faprobe::bench {
namespace {

// Record layouts as the board keeps them (offsets and widths in bytes),
// shared with the tests.
namespace layout = test::layout;
// Lays out a whole board below a root directory: configuration files, a database and a file
// directory per area, and a script that starts the run. GenerateBoard makes the directories first,
// then the configuration files, the area files on several threads, the databases through
// RestoreAreaDatabases, and last the script. The steps pass no generated data to each other: they
// work values out again from the shape through Key, which is how RecordFileName, OriginalRecord
// and FileOnDisk agree on a record. The check after a run calls the same functions, so changing
// one changes both the board and what is expected of it.
constexpr size_t kGroupRecordLength = layout::kGroupRecord;
constexpr size_t kSysPathsLength = layout::kSysPathsRecord;
constexpr size_t kDataPathOffset = layout::kDataPath;
constexpr size_t kDataPathWidth = layout::kDataPathWidth;
constexpr size_t kDatabaseRecordLength = layout::kDatabaseRecord;
constexpr size_t kBaseNameOffset = layout::kBaseName;
constexpr size_t kBaseNameWidth = layout::kBaseNameWidth;
constexpr size_t kFilePathOffset = layout::kFilePath;
constexpr size_t kFilePathWidth = layout::kFilePathWidth;
constexpr size_t kTitleOffset = layout::kTitle;
constexpr size_t kTitleWidth = layout::kTitleWidth;
constexpr size_t kAreaIdOffset = layout::kAreaId;
constexpr size_t kFileNameOffset = layout::kFileName;
constexpr size_t kFileNameWidth = layout::kFileNameWidth;
constexpr size_t kRaisedValueOffset = layout::kRaisedValue;

// The last number that Letters can spell, ZZZZ (456975). The next one would wrap round to AAAA,
// and after that names within a directory could repeat.
constexpr int kMaxRecordsPerArea = 26 * 26 * 26 * 26 - 1;

// Salts that keep the hash streams of one record apart.
enum Salt : uint64_t {
  // RecordFileName draws the extension from this stream too. Salts have to stay below 256, because
  // Key adds them to the seed times 256; renumbering them changes the board that a given seed
  // makes.
  kSaltRecordBytes = 1,
  kSaltPresent,
  kSaltCase,
  kSaltSize,
  kSaltTime,
  kSaltConfig,
};

// One SplitMix64 step. The sums and products wrap modulo 2^64, and inputs that differ by 1 give
// results that look unrelated, so callers can use key + 1 or key + 2 as further draws.
uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Mixes again after each part is added, so that area 1, record 2 and area 2, record 1 get
// different keys, which a plain sum would not give. The factor 256 keeps seed 1 with salt 2 (258)
// apart from seed 2 with salt 1 (513).
uint64_t Key(uint64_t seed, uint64_t salt, int area, int n) {
  return Mix(Mix(Mix(seed * 0x100 + salt) + static_cast<uint64_t>(area)) +
             static_cast<uint64_t>(n));
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
// result is at least 0 and below 1. Compared with <, a share of 0 picks no record and a share of 1
// picks all.
double Unit(uint64_t hash) { return static_cast<double>(hash >> 11) * 0x1.0p-53; }

// Block i comes from key + i, low byte first, so the bytes do not depend on the byte order of the
// host. The inner bound cuts the last block: 12 bytes take one whole value and four bytes of a
// second.
void FillRandom(uint8_t* bytes, size_t size, uint64_t key) {
  for (size_t i = 0; i < size; i += 8) {
    uint64_t value = Mix(key + i);
    for (size_t k = 0; k < 8 && i + k < size; ++k) {
      bytes[i + k] = static_cast<uint8_t>(value >> (8 * k));
    }
  }
}

// Short text is filled up with blanks, longer text is cut at the width, and no terminating null is
// written.
void PutText(uint8_t* bytes, size_t width, std::string_view text) {
  for (size_t i = 0; i < width; ++i) {
    bytes[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
  }
}

// Shifts an unsigned copy and stores the low byte first, whatever the host's order: -7 becomes F9
// FF FF FF.
void PutInt32(uint8_t* bytes, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(bits >> (8 * k));
}

// Four capital letters that spell n in base 26.
std::string Letters(int n) {
  std::string text(4, 'A');
  // Fills from the right: 27 leaves remainder 1 (B) and quotient 1 (B again), which gives AABB.
  for (int i = 3; i >= 0; --i) {
    text[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
    n /= 26;
  }
  return text;
}

// Pads but does not cut: 7 at width 4 is 0007, while 12345 keeps its five digits.
std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  if (text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  }
  return text;
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  // Empty or all-blank text has no first character to cut from, so it ends here.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// A directory that is already there is accepted. Only the last part of the path is made, so
// callers go from the parent down.
void MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    throw std::runtime_error("mkdir " + path + ": " + std::strerror(errno));
  }
}

void CreateFile(const std::string& path, int32_t size, int64_t mtime) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("create " + path + ": " + std::strerror(errno));
  timespec times[2] = {{mtime, 0}, {mtime, 0}};
  // The size is set without writing any data. The times come second, because a change of length
  // would set the modification time to now.
  bool ok = ftruncate(fd, size) == 0 && futimens(fd, times) == 0;
  // close may overwrite errno, so the reason for a failure is kept first.
  int savedErrno = errno;
  close(fd);
  if (!ok) throw std::runtime_error("size or time of " + path + ": " + std::strerror(savedErrno));
}

std::string AreaFilePath(int area) { return "X:\\F\\" + AreaBaseName(area); }

std::vector<uint8_t> DatabaseConfig(const BoardShape& shape) {
  // Two records follow those of the areas: with 2 areas the file holds A0001, A0002, LOWER and
  // NEVER.
  const size_t count = static_cast<size_t>(shape.areas) + 2;
  std::vector<uint8_t> bytes(count * kDatabaseRecordLength);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* record = bytes.data() + i * kDatabaseRecordLength;
    // In the config stream the area argument tells the files apart: 1 here, 2 in GroupConfig, 3 in
    // SysPathsConfig. The random fill has to come first, since the fields are written over it.
    FillRandom(record, kDatabaseRecordLength, Key(shape.seed, kSaltConfig, 1, static_cast<int>(i)));
    int area = static_cast<int>(i) + 1;
    std::string base = AreaBaseName(area);
    std::string path = AreaFilePath(area);
    std::string title = "Benchmark area " + Digits(area, 4);
    uint8_t id = AreaId(area);
    if (area == shape.areas + 1) {
      base = "LOWER";
      path = "X:\\F\\LOWER";
      title = "Never chosen (small letter id)";
      id = kLowerAreaId;
    } else if (area == shape.areas + 2) {
      base = "NEVER";
      path = "X:\\F\\NEVER";
      title = "The last record, never visited";
      // The same identifier as area 1, so the identifier does not set this record apart from a
      // chosen one; its place at the end does.
      id = AreaId(1);
    }
    PutText(record + kBaseNameOffset, kBaseNameWidth, base);
    PutText(record + kFilePathOffset, kFilePathWidth, path);
    PutText(record + kTitleOffset, kTitleWidth, title);
    record[kAreaIdOffset] = id;
  }
  return bytes;
}

std::vector<uint8_t> GroupConfig(const BoardShape& shape) {
  std::vector<std::pair<uint8_t, uint8_t>> groups;
  // One group for each distinct identifier, so at most 26 however many areas there are.
  if (!shape.areasOnCommandLine) {
    for (char id : AreaIds(shape)) groups.emplace_back('F', static_cast<uint8_t>(id));
  }
  // Groups of other kinds, which select nothing.
  groups.emplace_back('f', 'Q');
  groups.emplace_back('M', 'R');
  std::vector<uint8_t> bytes(groups.size() * kGroupRecordLength);
  for (size_t i = 0; i < groups.size(); ++i) {
    uint8_t* record = bytes.data() + i * kGroupRecordLength;
    FillRandom(record, kGroupRecordLength, Key(shape.seed, kSaltConfig, 2, static_cast<int>(i)));
    record[0] = groups[i].first;
    record[1] = groups[i].second;
  }
  return bytes;
}

std::vector<uint8_t> SysPathsConfig(const BoardShape& shape) {
  std::vector<uint8_t> bytes(kSysPathsLength);
  FillRandom(bytes.data(), bytes.size(), Key(shape.seed, kSaltConfig, 3, 0));
  PutText(bytes.data() + kDataPathOffset, kDataPathWidth, "X:\\DATA");
  return bytes;
}

void WriteDatabase(const std::string& path, const BoardShape& shape, int area, int records) {
  std::vector<uint8_t> bytes(static_cast<size_t>(records) * kFileRecordLength);
  for (int n = 1; n <= records; ++n) {
    FileRecordBytes record = OriginalRecord(shape, area, n);
    // Record n starts at (n - 1) times the record length, which is where CheckAreaDatabases looks
    // for it. With 0 records an empty file is still written.
    std::memcpy(bytes.data() + static_cast<size_t>(n - 1) * kFileRecordLength, record.data(),
                record.size());
  }
  WriteWholeFile(path, bytes.data(), bytes.size());
}

void WriteAreaFiles(const BoardShape& shape, const std::string& root, int area) {
  std::string directory = AreaDirectoryHostPath(root, area);
  MakeDirectory(directory);
  int onDisk = 0;
  for (int n = 1; n <= shape.recordsPerArea; ++n) {
    DiskFile file = FileOnDisk(shape, area, n);
    if (!file.present) continue;
    CreateFile(directory + "/" + file.diskName, file.size, file.mtime);
    ++onDisk;
  }
  // Files that no record names.
  for (int k = 1; onDisk < shape.filesPerDirectory; ++k, ++onDisk) {
    CreateFile(directory + "/XT" + Letters(k) + ".BIN", k, 1300000000);
  }
}

// Runs work(area) for areas 1 to `areas` on several threads; rethrows the
// first failure.
template <typename Work>
void ForEachArea(int areas, Work work) {
  // The threads take the next area from this counter until it passes the last one. Calls of work
  // overlap, so they must not write shared data; the callers here write a separate directory or
  // database for each area.
  std::atomic<int> next{1};
  std::mutex failureLock;
  std::string failure;
  auto worker = [&] {
    for (int area = next++; area <= areas; area = next++) {
      // An exception that left the thread's function would end the process, so its text is kept
      // and thrown again after the joins. Only the failing worker stops early; the others go on
      // with the remaining areas.
      try {
        work(area);
      } catch (const std::exception& error) {
        std::lock_guard<std::mutex> hold(failureLock);
        if (failure.empty()) failure = error.what();
        return;
      }
    }
  };
  // hardware_concurrency may return 0 when the number is unknown; the clamp still gives one
  // thread.
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (std::thread& thread : pool) thread.join();
  if (!failure.empty()) throw std::runtime_error(failure);
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

void WriteRunScript(const BoardShape& shape, const std::string& root) {
  // When this is empty the script passes no argument at all, not an empty one.
  std::string command = CommandText(shape);
  std::string script =
      "#!/bin/sh\n"
      "# FAPROBE over this board, as the benchmark runs it: drive X: is this\n"
      "# directory and the working directory, key polls read /dev/zero.\n"
      "# Board: " +
      std::to_string(shape.areas) + " areas x " + std::to_string(shape.recordsPerArea) +
      " records, present " + std::to_string(shape.presentShare) + ", other case " +
      std::to_string(shape.otherCaseShare) + ", seed " + std::to_string(shape.seed) +
      "\n"
      "cd \"$(dirname \"$0\")\" || exit 1\n"
      "FAPROBE_DRIVE_X=\"$PWD\" TZ=UTC exec \"${FAPROBE:-faprobe}\"" +
      (command.empty() ? std::string() : " " + ShellQuote(command)) +
      " </dev/zero >\"${FAPROBE_OUT:-/dev/null}\"\n";
  std::string path = root + "/run.sh";
  WriteWholeFile(path, reinterpret_cast<const uint8_t*>(script.data()), script.size());
  // WriteWholeFile creates files with mode 0644, so the right to execute is added here.
  chmod(path.c_str(), 0755);
}

void CheckShape(const BoardShape& shape) {
  if (shape.areas < 1 || shape.recordsPerArea < 0 || shape.recordsPerArea > kMaxRecordsPerArea) {
    throw std::runtime_error("areas must be 1 or more, records per area 0 to " +
                             std::to_string(kMaxRecordsPerArea));
  }
}

}  // namespace

// Counts from 1 and wraps: area 26 is Z, area 27 is A again.
uint8_t AreaId(int area) { return static_cast<uint8_t>('A' + (area - 1) % 26); }

std::string AreaIds(const BoardShape& shape) {
  std::string ids;
  // Later areas only repeat identifiers, so 30 areas still give A to Z once.
  for (int area = 1; area <= std::min(shape.areas, 26); ++area) {
    ids += static_cast<char>(AreaId(area));
  }
  return ids;
}

// With 2 areas, identifiers on the command line and both switches the text is "(AB) /S /D ", with
// the blank at the end.
std::string CommandText(const BoardShape& shape) {
  std::string text;
  if (shape.areasOnCommandLine) text += "(" + AreaIds(shape) + ") ";
  if (shape.showSize) text += "/S ";
  if (shape.stampDate) text += "/D ";
  return text;
}

std::string AreaBaseName(int area) { return "A" + Digits(area, 4); }

std::string AreaDatabaseHostPath(const std::string& root, int area) {
  return root + "/DATA/" + AreaBaseName(area) + ".DAT";
}
std::string LowerAreaDatabaseHostPath(const std::string& root) { return root + "/DATA/LOWER.DAT"; }
std::string NeverAreaDatabaseHostPath(const std::string& root) { return root + "/DATA/NEVER.DAT"; }
std::string AreaDirectoryHostPath(const std::string& root, int area) {
  return root + "/F/" + AreaBaseName(area);
}

std::string RecordFileName(const BoardShape& shape, int area, int n) {
  static constexpr const char* kExtensions[] = {"ZIP", "ARJ", "LZH", "TXT", "EXE"};
  std::string extension = kExtensions[Key(shape.seed, kSaltRecordBytes, area, n) % 5];
  std::string name;
  // The three forms come to 9, 11 and 12 characters before the padding to 12, so only the last
  // fills the field. Record 9 is SAAAJ with its extension and three blanks, record 13 is "
  // BAAAN.TXT ", and record 1 of area 1 starts FLAAAB01. A multiple of both 9 and 13, such as 117,
  // takes the first form.
  if (n % 9 == 0) {
    name = "S" + Letters(n) + "." + extension;  // blanks at the end
  } else if (n % 13 == 0) {
    name = "  B" + Letters(n) + ".TXT";  // blanks at both ends
  } else {
    name = "FL" + Letters(n) + Digits(area % 100, 2) + "." + extension;
  }
  name.resize(kFileNameWidth, ' ');
  return name;
}

FileRecordBytes OriginalRecord(const BoardShape& shape, int area, int n) {
  FileRecordBytes record{};
  uint64_t key = Key(shape.seed, kSaltRecordBytes, area, n);
  // Fills the whole record before the two known fields are put in. The other bytes stay random, so
  // a run that changes one by mistake shows up in the comparison.
  FillRandom(record.data(), record.size(), key);
  PutText(record.data() + kFileNameOffset, kFileNameWidth, RecordFileName(shape, area, n));
  // raisedValue: below 1 for some records (the rule raises it), 1 or more
  // for others.
  int32_t raised = 0;
  switch (Mix(key) % 6) {
    case 0:
      raised = 0;
      break;
    case 1:
      raised = -7;
      break;
    case 2:
      raised = 1;
      break;
    case 3:
      raised = INT32_MIN;
      break;
    case 4:
      // From 2 to 100001, clear of the fixed 1 above. The default case can give any 32-bit value,
      // negative ones included.
      raised = static_cast<int32_t>(Mix(key + 1) % 100000) + 2;
      break;
    default:
      raised = static_cast<int32_t>(static_cast<uint32_t>(Mix(key + 2)));
      break;
  }
  PutInt32(record.data() + kRaisedValueOffset, raised);
  return record;
}

DiskFile FileOnDisk(const BoardShape& shape, int area, int n) {
  DiskFile file;
  file.present = Unit(Key(shape.seed, kSaltPresent, area, n)) < shape.presentShare;
  // An absent file keeps the defaults: no name, size 0, time 0.
  if (!file.present) return file;
  file.diskName = TrimBlanks(RecordFileName(shape, area, n));
  uint64_t caseKey = Key(shape.seed, kSaltCase, area, n);
  // Unit ignores the low 11 bits of the key, so the lowest bit is free to choose the spelling.
  // FLAAAB01.ZIP becomes flaaab01.zip or Flaaab01.Zip; either way it differs from the record's
  // name, which has capitals beyond the first letter.
  if (Unit(caseKey) < shape.otherCaseShare) {
    // All small letters, or a capital only at the start of each part.
    bool capitalise = (caseKey & 1) != 0;
    bool startOfPart = true;
    for (char& c : file.diskName) {
      bool keep = capitalise && startOfPart;
      if (!keep) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      startOfPart = c == '.';
    }
  }
  uint64_t sizeKey = Key(shape.seed, kSaltSize, area, n);
  // About one file in 17 is empty; the others have up to 299999 bytes.
  file.size = sizeKey % 17 == 0 ? 0 : static_cast<int32_t>(sizeKey % 300000);
  // 2010 to 2024, on the whole seconds that the DOS time can hold and others.
  file.mtime = 1262304000 + static_cast<int64_t>(Key(shape.seed, kSaltTime, area, n) % 473040000);
  return file;
}

int64_t ChosenRecords(const BoardShape& shape) {
  // Widened before the product, which could pass the range of int.
  return static_cast<int64_t>(shape.areas) * shape.recordsPerArea;
}

void WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("create " + path + ": " + std::strerror(errno));
  size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped and repeats a
  // call that a signal interrupted. Size 0 skips the loop and leaves an empty file.
  while (done < size) {
    ssize_t written = write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int savedErrno = errno;
      close(fd);
      throw std::runtime_error("write " + path + ": " + std::strerror(savedErrno));
    }
    done += static_cast<size_t>(written);
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (close(fd) != 0) throw std::runtime_error("close " + path + ": " + std::strerror(errno));
}

void GenerateBoard(const BoardShape& shape, const std::string& root) {
  // Refuses a bad shape before anything is written.
  CheckShape(shape);
  MakeDirectory(root);
  MakeDirectory(root + "/DATA");
  MakeDirectory(root + "/F");
  MakeDirectory(root + "/F/LOWER");
  MakeDirectory(root + "/F/NEVER");
  std::vector<uint8_t> groups = GroupConfig(shape);
  WriteWholeFile(root + "/DBGROUP.CFG", groups.data(), groups.size());
  std::vector<uint8_t> sysPaths = SysPathsConfig(shape);
  WriteWholeFile(root + "/SYSPATHS.CFG", sysPaths.data(), sysPaths.size());
  std::vector<uint8_t> databases = DatabaseConfig(shape);
  WriteWholeFile(root + "/DATABASE.CFG", databases.data(), databases.size());
  ForEachArea(shape.areas, [&](int area) { WriteAreaFiles(shape, root, area); });
  // Needs the DATA directory made above.
  RestoreAreaDatabases(shape, root);
  WriteRunScript(shape, root);
}

void RestoreAreaDatabases(const BoardShape& shape, const std::string& root) {
  CheckShape(shape);
  ForEachArea(shape.areas, [&](int area) {
    WriteDatabase(AreaDatabaseHostPath(root, area), shape, area, shape.recordsPerArea);
  });
  // LOWER is generated as area number areas + 1; the check has to use the same number to get the
  // same bytes.
  WriteDatabase(LowerAreaDatabaseHostPath(root), shape, shape.areas + 1, kLowerAreaRecords);
  // A run may have created this database, so it is removed to give the next run the same start.
  // That it is not there is the normal case.
  if (unlink(NeverAreaDatabaseHostPath(root).c_str()) != 0 && errno != ENOENT) {
    throw std::runtime_error("unlink " + NeverAreaDatabaseHostPath(root) + ": " +
                             std::strerror(errno));
  }
}

}  // namespace faprobe::bench
