// faprobe_win_floor: the least work a scan of the board needs with plain
// Win32 calls, to measure the Windows build against under wine. The
// configuration and each area database are opened once; per record one
// ReadFile of 582 bytes at its offset, one GetFileAttributesExW of the
// exact host path (the name as the record spells it), the found or missing
// change of a few bytes, one WriteFile of 582 bytes at the same offset, and
// one output line of the length of FAPROBE's redirected line, written to
// standard output in large blocks. It learns nothing of the spelling that
// a folding file system gives the name: it is a floor, not a sound scan.
//
// usage: faprobe_win_floor ROOT IDS [--size]
//   ROOT is drive X: of the board as a Windows path with its drive letter
//   ("Z:\tmp\board"), IDS the chosen area identifiers.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/board_layout.h"

namespace {

namespace layout = faprobe::test::layout;
constexpr size_t kDatabaseRecordLength = layout::kDatabaseRecord;
constexpr size_t kFileRecordLength = layout::kFileRecord;
constexpr size_t kOutputBlock = 1 << 20;

std::string output;
HANDLE standardOutput = INVALID_HANDLE_VALUE;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "faprobe_win_floor: %s: error %lu\n", what.c_str(), GetLastError());
  std::exit(1);
}

void Flush() {
  size_t done = 0;
  while (done < output.size()) {
    DWORD written = 0;
    if (!WriteFile(standardOutput, output.data() + done, static_cast<DWORD>(output.size() - done),
                   &written, nullptr) ||
        written == 0) {
      Fail("standard output");
    }
    done += written;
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

// The board's names are ASCII: each byte is its character.
void AppendWide(std::string_view text, std::wstring& out) {
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFF'FFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

HANDLE OpenBoardFile(const std::wstring& path, DWORD access) {
  HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("open");
  return file;
}

uint64_t SizeOf(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) Fail("size");
  return static_cast<uint64_t>(size.QuadPart);
}

// The long form of a path below the root: "\\?\" and the root, then the
// DOS path's names with "\" between them.
std::wstring BoardPath(const std::wstring& root, std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':') dosPath.remove_prefix(2);
  std::wstring path = L"\\\\?\\" + root;
  if (dosPath.empty() || dosPath[0] != '\\') path += L'\\';
  AppendWide(dosPath, path);
  return path;
}

struct Options {
  std::wstring root;
  std::string ids;
  bool showSize = false;
};

// Scans the records of one area database.
void ScanArea(const Options& options, const std::wstring& databasePath,
              const std::string& directory) {
  HANDLE database = OpenBoardFile(databasePath, GENERIC_READ | GENERIC_WRITE);
  const uint64_t records = SizeOf(database) / kFileRecordLength;
  const std::wstring hostDirectory = BoardPath(options.root, directory);
  uint8_t record[kFileRecordLength];
  std::string dosPath;
  std::wstring hostPath;
  for (uint64_t n = 0; n < records; ++n) {
    OVERLAPPED at = At(n * kFileRecordLength);
    DWORD got = 0;
    if (!ReadFile(database, record, sizeof record, &got, &at) || got != sizeof record) {
      Fail("area database read");
    }
    std::string_view name = Trim(std::string_view(
        reinterpret_cast<const char*>(record + layout::kFileName), layout::kFileNameWidth));
    dosPath.assign(directory).append(name).push_back('\0');
    hostPath.assign(hostDirectory);
    AppendWide(name, hostPath);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    const bool found =
        GetFileAttributesExW(hostPath.c_str(), GetFileExInfoStandard, &info) != 0 &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    ChangeRecord(record, found);
    if (found) {
      Emit("  Found    ");
      Emit(" ");
      EmitField(dosPath, 31);
      if (options.showSize) {
        char size[16];
        const auto bytes = static_cast<int32_t>(info.nFileSizeLow);
        int length = std::snprintf(size, sizeof size, " %8d", bytes);
        Emit(std::string_view(size, static_cast<size_t>(length)));
        PutInt32(record + layout::kSize, bytes);
      }
      Emit(" ");
      EmitField({}, 27);
      Emit("\r\n");
    } else {
      Emit("  Missing  ");
      Emit(" ");
      EmitField(dosPath, 37);
      Emit("\r\n");
    }
    OVERLAPPED back = At(n * kFileRecordLength);
    DWORD put = 0;
    if (!WriteFile(database, record, sizeof record, &put, &back) || put != sizeof record) {
      Fail("area database write");
    }
  }
  CloseHandle(database);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: faprobe_win_floor ROOT IDS [--size]\n", stderr);
    return 2;
  }
  Options options;
  AppendWide(argv[1], options.root);
  options.ids = argv[2];
  for (int i = 3; i < argc; ++i) options.showSize |= std::string_view(argv[i]) == "--size";
  standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  output.reserve(kOutputBlock + 256);

  HANDLE config = OpenBoardFile(BoardPath(options.root, "\\DATABASE.CFG"), GENERIC_READ);
  const uint64_t areaCount = SizeOf(config) / kDatabaseRecordLength;
  uint8_t area[kDatabaseRecordLength];
  for (uint64_t a = 0; a + 1 < areaCount; ++a) {
    OVERLAPPED at = At(a * sizeof area);
    DWORD got = 0;
    if (!ReadFile(config, area, sizeof area, &got, &at) || got != sizeof area) {
      Fail("DATABASE.CFG read");
    }
    if (options.ids.find(static_cast<char>(area[layout::kAreaId])) == std::string::npos) continue;
    Emit("Working on: ");
    Emit(std::string_view(reinterpret_cast<const char*>(area + layout::kTitle),
                          layout::kTitleWidth));
    Emit("\r\n");
    // The data directory of the board is DATA below the root.
    const std::string_view base =
        Trim(std::string_view(reinterpret_cast<const char*>(area + layout::kBaseName), 8));
    const std::wstring databasePath =
        BoardPath(options.root, "\\DATA\\" + std::string(base) + ".DAT");
    std::string directory(Trim(std::string_view(
        reinterpret_cast<const char*>(area + layout::kFilePath), layout::kFilePathWidth)));
    if (directory.empty() || directory.back() != '\\') directory += '\\';
    ScanArea(options, databasePath, directory);
  }
  CloseHandle(config);
  Emit("\r\n");
  Flush();
  return 0;
}
