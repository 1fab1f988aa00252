// faprobe_baseline: the least work a scan of the board needs, with plain
// POSIX calls, to measure FAPROBE against. Per record: one pread of 582
// bytes, one stat of the exact host path (the name as the record spells
// it), the found or missing change of a few bytes, one pwrite of 582 bytes,
// and one output line of the length of FAPROBE's redirected line, written
// to standard output in large blocks.
//
// With --other-case it does the least sound work for names that may be
// spelt on disk in another letter case: each area directory is listed once
// into a map of its lower-cased names (the exact spelling first when
// several fold alike) and held open; then per record one pread, one stat of
// the directory (which sees it renamed away or replaced), for a name the
// map holds one stat of the entry through the directory's descriptor, and
// one pwrite.
//
// usage: faprobe_baseline ROOT IDS [--size] [--stamp] [--other-case]
//   ROOT is drive X: of the board, IDS the chosen area identifiers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "support/board_layout.h"

namespace {

namespace layout = faprobe::test::layout;
constexpr size_t kDatabaseRecordLength = layout::kDatabaseRecord;
constexpr size_t kFileRecordLength = layout::kFileRecord;
constexpr size_t kOutputBlock = 1 << 20;

std::string output;

void Flush() {
  size_t done = 0;
  while (done < output.size()) {
    ssize_t written = write(STDOUT_FILENO, output.data() + done, output.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::perror("faprobe_baseline: write");
      _exit(1);
    }
    done += static_cast<size_t>(written);
  }
  output.clear();
}

void Emit(std::string_view text) {
  output.append(text);
  if (output.size() >= kOutputBlock) Flush();
}

// A text field of `width`: the text cut or filled out with blanks.
void EmitField(std::string_view text, size_t width) {
  if (text.size() >= width) {
    Emit(text.substr(0, width));
  } else {
    Emit(text);
    output.append(width - text.size(), ' ');
  }
}

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void PutInt16(uint8_t* bytes, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  bytes[0] = static_cast<uint8_t>(bits);
  bytes[1] = static_cast<uint8_t>(bits >> 8);
}

void PutInt32(uint8_t* bytes, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(bits >> (8 * k));
}

int32_t GetInt32(const uint8_t* bytes) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The few bytes that a processed record changes.
void ChangeRecord(uint8_t* record, bool found) {
  PutInt16(record + layout::kMissingFlag, found ? 0 : 1);
  PutInt16(record + layout::kClearedWord, 0);
  if (GetInt32(record + layout::kRaisedValue) < 1) {
    PutInt32(record + layout::kRaisedValue, 1);
    PutInt32(record + layout::kRaisedPartner, 1);
  }
  std::memset(record + layout::kBlanked, ' ', layout::kBlankedWidth);
}

// A DOS path of drive X: as a host path below the root.
std::string HostPath(const std::string& root, std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':') dosPath.remove_prefix(2);
  std::string path = root;
  if (dosPath.empty() || dosPath[0] != '\\') path += '/';
  for (char c : dosPath) path += c == '\\' ? '/' : c;
  return path;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "faprobe_baseline: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void FoldInto(std::string_view name, std::string& folded) {
  folded.assign(name);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// One directory, listed once: lower-cased name -> the entry it stands for
// (the first in byte order; the exact spelling wins where several fold
// alike), and the directory held open for the stats of its entries.
struct FoldedDirectory {
  int descriptor = -1;
  std::unordered_map<std::string, std::string> byFolded;
  std::unordered_set<std::string> severalSpellings;  // folded names of more than one entry
  std::unordered_set<std::string> exact;             // every entry of those
};

void ListFolded(const std::string& path, FoldedDirectory& directory) {
  directory.descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory.descriptor < 0) Fail(path);
  DIR* listing = fdopendir(dup(directory.descriptor));
  if (listing == nullptr) Fail(path);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  std::string folded;
  for (const std::string& name : names) {
    FoldInto(name, folded);
    auto [at, added] = directory.byFolded.try_emplace(folded, name);
    if (!added) {
      directory.severalSpellings.insert(at->first);
      directory.exact.insert(at->second);
      directory.exact.insert(name);
    }
  }
}

// The entry `name` stands for, or null; `folded` is work space.
const std::string* MatchFolded(const FoldedDirectory& directory, const std::string& name,
                               std::string& folded) {
  FoldInto(name, folded);
  auto at = directory.byFolded.find(folded);
  if (at == directory.byFolded.end()) return nullptr;
  if (directory.severalSpellings.count(folded) != 0) {
    if (auto exact = directory.exact.find(name); exact != directory.exact.end()) return &*exact;
  }
  return &at->second;
}

// Whether the record's file is there, by the least sound work for a name in
// any letter case: the directory's stat, then the entry through its
// descriptor.
bool FoundInFolded(const std::string& hostDirectory, const FoldedDirectory& directory,
                   const std::string& name, std::string& folded, struct stat& info) {
  struct stat directoryInfo {};
  if (stat(hostDirectory.c_str(), &directoryInfo) != 0) return false;
  const std::string* entry = MatchFolded(directory, name, folded);
  return entry != nullptr && fstatat(directory.descriptor, entry->c_str(), &info, 0) == 0 &&
         S_ISREG(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: faprobe_baseline ROOT IDS [--size] [--stamp] [--other-case]\n", stderr);
    return 2;
  }
  std::string root = argv[1];
  std::string_view ids = argv[2];
  bool showSize = false;
  bool stampDate = false;
  bool otherCase = false;
  for (int i = 3; i < argc; ++i) {
    showSize = showSize || std::string_view(argv[i]) == "--size";
    stampDate = stampDate || std::string_view(argv[i]) == "--stamp";
    otherCase = otherCase || std::string_view(argv[i]) == "--other-case";
  }
  output.reserve(kOutputBlock + 256);

  int config = open((root + "/DATABASE.CFG").c_str(), O_RDONLY | O_CLOEXEC);
  if (config < 0) Fail("DATABASE.CFG");
  struct stat configInfo {};
  if (fstat(config, &configInfo) != 0) Fail("DATABASE.CFG");
  const auto areaCount = static_cast<size_t>(configInfo.st_size) / kDatabaseRecordLength;
  // The data directory of the board is DATA below the root.
  const std::string dataDir = root + "/DATA/";

  uint8_t area[kDatabaseRecordLength];
  uint8_t record[kFileRecordLength];
  std::string dosPath;
  std::string hostPath;
  std::string recordName;
  std::string foldedName;
  std::string stamp(40, ' ');
  for (size_t a = 0; a + 1 < areaCount; ++a) {
    if (pread(config, area, sizeof area, static_cast<off_t>(a * sizeof area)) !=
        static_cast<ssize_t>(sizeof area)) {
      Fail("DATABASE.CFG read");
    }
    if (ids.find(static_cast<char>(area[layout::kAreaId])) == std::string_view::npos) continue;
    std::string_view title(reinterpret_cast<const char*>(area + 40), 32);
    Emit("Working on: ");
    Emit(title);
    Emit("\r\n");
    std::string_view base = Trim(std::string_view(reinterpret_cast<const char*>(area), 8));
    std::string databasePath = dataDir + std::string(base) + ".DAT";
    int database = open(databasePath.c_str(), O_RDWR | O_CLOEXEC);
    if (database < 0) Fail(databasePath);
    struct stat databaseInfo {};
    if (fstat(database, &databaseInfo) != 0) Fail(databasePath);
    const auto records = static_cast<size_t>(databaseInfo.st_size) / kFileRecordLength;
    std::string directory(Trim(std::string_view(reinterpret_cast<const char*>(area + 8), 32)));
    if (directory.empty() || directory.back() != '\\') directory += '\\';
    const std::string hostDirectory = HostPath(root, directory);
    // The directory itself, without the separator after it, as a lookup
    // names it.
    const std::string hostDirectoryItself = hostDirectory.substr(0, hostDirectory.size() - 1);
    FoldedDirectory folded;
    if (otherCase) ListFolded(hostDirectoryItself, folded);

    for (size_t n = 0; n < records; ++n) {
      const auto offset = static_cast<off_t>(n * kFileRecordLength);
      if (pread(database, record, sizeof record, offset) != static_cast<ssize_t>(sizeof record)) {
        Fail(databasePath + " read");
      }
      std::string_view name = Trim(std::string_view(
          reinterpret_cast<const char*>(record + layout::kFileName), layout::kFileNameWidth));
      dosPath.assign(directory).append(name).push_back('\0');
      struct stat info {};
      bool found = false;
      if (otherCase) {
        recordName.assign(name);
        found = FoundInFolded(hostDirectoryItself, folded, recordName, foldedName, info);
      } else {
        hostPath.assign(hostDirectory).append(name);
        found = stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
      }
      ChangeRecord(record, found);
      if (found) {
        Emit("  Found    ");
        Emit(" ");
        EmitField(dosPath, 31);
        if (showSize) {
          char size[16];
          int length = std::snprintf(size, sizeof size, " %8d", static_cast<int32_t>(info.st_size));
          Emit(std::string_view(size, static_cast<size_t>(length)));
          PutInt32(record + layout::kSize, static_cast<int32_t>(info.st_size));
        }
        std::string_view stampView;
        if (stampDate) {
          tm local{};
          localtime_r(&info.st_mtime, &local);
          local.tm_sec &= ~1;
          char text[64];
          size_t length = std::strftime(text, sizeof text, "%a %b %d, %Y %H:%M:%S", &local);
          stamp.assign(text, length);
          stampView = stamp;
          std::memset(record + layout::kStamp, ' ', layout::kStampWidth);
          std::memcpy(record + layout::kStamp, text, std::min<size_t>(length, layout::kStampWidth));
        }
        Emit(" ");
        EmitField(stampView, 27);
        Emit("\r\n");
      } else {
        Emit("  Missing  ");
        Emit(" ");
        EmitField(dosPath, 37);
        Emit("\r\n");
      }
      if (pwrite(database, record, sizeof record, offset) != static_cast<ssize_t>(sizeof record)) {
        Fail(databasePath + " write");
      }
    }
    close(database);
    if (folded.descriptor >= 0) close(folded.descriptor);
  }
  close(config);
  Emit("\r\n");
  Flush();
  return 0;
}
