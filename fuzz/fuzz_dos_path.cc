// The DOS path rules and their mapping onto the host: ResolveRecordFilePath
// and FindFile over a small tree that stands for drives C: and D:. A raised
// error is a valid outcome; a crash, a hang or a host path outside the
// drives is not.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "dos/dos_path.h"
#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "fuzz_input.h"

namespace {

namespace fs = std::filesystem;
using faprobe::fuzz::Check;

std::string treeRoot;

void MakeFile(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Drive C: with the board's directories, files in several letter cases, a
// hidden file, a directory with an extension and a FIFO; drive D: nearly
// empty.
void MakeTree() {
  char pattern[] = "/tmp/faprobe-fuzz-path-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  treeRoot = pattern;
  const fs::path c = fs::path(treeRoot) / "c";
  MakeFile(c / "BBS" / "DBGROUP.CFG", "F1");
  MakeFile(c / "BBS" / "DATA" / "MAIN.DAT", std::string(582, 'x'));
  MakeFile(c / "BBS" / "DATA" / "main.dat", "other case");
  MakeFile(c / "FILES" / "Game.Zip", "game");
  MakeFile(c / "FILES" / "README.1ST", "read me");
  MakeFile(c / "FILES" / ".hidden", "");
  MakeFile(c / "FILES" / "LONGFILENAME.TEXT", "long");
  fs::create_directories(c / "FILES" / "SUB.DIR" / "DEEP");
  mkfifo((c / "FILES" / "PIPE").c_str(), 0600);
  fs::create_directories(fs::path(treeRoot) / "d" / "CD");
  setenv("FAPROBE_DRIVE_C", (c.string()).c_str(), 1);
  setenv("FAPROBE_DRIVE_D", (fs::path(treeRoot) / "d").c_str(), 1);
  unsetenv("FAPROBE_DRIVE_E");
  if (chdir((c / "BBS").c_str()) != 0) std::abort();
  std::atexit([] { fs::remove_all(treeRoot); });
}

bool Inside(const std::string& hostPath) {
  for (const char* drive : {"/c", "/d"}) {
    const std::string top = treeRoot + drive;
    if (hostPath == top || hostPath.starts_with(top + "/")) return true;
  }
  return false;
}

void CheckResolve(faprobe::HostFileSystem& files, std::string_view dosPath) {
  try {
    const faprobe::HostFilePath host = faprobe::ResolveRecordFilePath(files, dosPath);
    Check(Inside(host.path), "a record file path left its drive");
    struct stat status {};
    const bool there = lstat(host.path.c_str(), &status) == 0;
    Check(!host.exists || there, "a path said to exist is not there");
    if (!host.exists) {
      Check(!there, "a file to create is already there");
      Check(fs::is_directory(fs::path(host.path).parent_path()),
            "a file to create has no directory");
      Check(fs::path(host.path).filename().string().find('/') == std::string::npos, "name");
    }
  } catch (const faprobe::RunError& error) {
    using namespace faprobe;
    Check(error.number == kBadFileName || error.number == kDeviceUnavailable ||
              error.number == kPathNotFound || error.number == kPathFileAccessError ||
              error.number == kPermissionDenied || error.number == kTooManyFiles,
          "an unexpected error number for a path");
  }
}

void CheckFind(faprobe::HostFileSystem& files, std::string_view dosPath, uint16_t mask) {
  faprobe::FindResult result;
  const int16_t code = faprobe::FindFile(files, dosPath, mask, result);
  Check(code == 0 || code == 2 || code == 3 || code == 18, "a lookup result");
  if (code == 0) {
    for (const char c : result.name) Check(c != '\0', "a NUL in the reported name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (treeRoot.empty()) MakeTree();
  faprobe::fuzz::FuzzInput in{data, size};
  const uint8_t mode = faprobe::fuzz::NextByte(in);
  const std::string_view first = faprobe::fuzz::NextPart(in);
  const std::string_view second = faprobe::fuzz::NextPart(in);
  // A fresh run knows no directories; with `mode` bit 0 the kept ones from
  // the inputs before stay, as within one run.
  static std::unique_ptr<faprobe::HostFileSystem> kept;
  if (kept == nullptr || (mode & 1) == 0)
    kept = std::make_unique<faprobe::HostFileSystem>(faprobe::RealHost());
  faprobe::HostFileSystem& files = *kept;
  CheckResolve(files, first);
  CheckFind(files, first, 0);
  CheckResolve(files, second);
  CheckFind(files, std::string(second) + '\0', (mode & 2) ? uint16_t{0x16} : uint16_t{0});
  return 0;
}
