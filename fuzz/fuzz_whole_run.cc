// A whole redirected run, in process, over a board whose DBGROUP.CFG,
// SYSPATHS.CFG, DATABASE.CFG and one area database come from the input,
// with the command line and the keys. The run ends as it would end the
// program (an error, the normal end, a break); afterwards the
// configuration files are unchanged, every area database record is as it
// was or what the rules make of it, and no file changed its length.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "base/ascii_text.h"
#include "base/error.h"
#include "cli/command_text.h"
#include "console/console.h"
#include "dos/dos_path.h"
#include "dos/host_file_system.h"
#include "fuzz_input.h"
#include "records/record_file.h"
#include "records/records.h"
#include "run/end_run.h"
#include "run/run.h"
#include "run/standard_error_outlet.h"
#include "support/record_check.h"
#include "terminal/standard_streams.h"

namespace {

namespace fs = std::filesystem;
using faprobe::fuzz::Check;

std::string treeRoot;

void MakeRoot() {
  char pattern[] = "/tmp/faprobe-fuzz-run-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  treeRoot = pattern;
  setenv("FAPROBE_DRIVE_C", (treeRoot + "/c").c_str(), 1);
  setenv("FAPROBE_DRIVE_D", (treeRoot + "/d").c_str(), 1);
  setenv("TZ", "UTC", 1);
  std::atexit([] {
    if (chdir("/") == 0) fs::remove_all(treeRoot);
  });
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Where the run would open or create `dosPath`, when it names a file that
// is not there yet in a directory that is.
bool PlaceFor(faprobe::HostFileSystem& files, std::string_view dosPath, std::string& hostPath) {
  try {
    const faprobe::HostFilePath host = faprobe::ResolveRecordFilePath(files, dosPath);
    if (host.exists) return false;
    hostPath = host.path;
    return true;
  } catch (const faprobe::RunError&) {
    return false;
  }
}

template <typename Record>
Record RecordOf(std::string_view bytes, std::size_t n) {
  Record record;
  const std::size_t at = n * record.bytes.size();
  for (std::size_t i = 0; i < record.bytes.size() && at + i < bytes.size(); ++i) {
    record.bytes[i] = static_cast<uint8_t>(bytes[at + i]);
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace faprobe;
  if (treeRoot.empty()) MakeRoot();
  fuzz::FuzzInput in{data, size};
  const uint8_t flags = fuzz::NextByte(in);
  const std::string command(fuzz::NextPart(in));
  const std::string_view groups = fuzz::NextPart(in);
  const std::string_view sysPaths = fuzz::NextPart(in);
  const std::string_view areas = fuzz::NextPart(in);
  const std::string_view keys = fuzz::NextPart(in);
  const std::string_view database = fuzz::NextPart(in);

  // A fresh board: C:\BBS (the working directory) with its data
  // directory, C:\FILES, and an empty drive D:.
  const fs::path c = fs::path(treeRoot) / "c";
  if (chdir(treeRoot.c_str()) != 0) std::abort();
  fs::remove_all(c);
  fs::remove_all(fs::path(treeRoot) / "d");
  fs::create_directories(c / "BBS" / "DATA");
  fs::create_directories(c / "FILES");
  fs::create_directories(fs::path(treeRoot) / "d");
  if (chdir((c / "BBS").c_str()) != 0) std::abort();
  if ((flags & 1) == 0) WriteBytes(c / "BBS" / "DBGROUP.CFG", groups);
  if ((flags & 2) == 0) WriteBytes(c / "BBS" / "SYSPATHS.CFG", sysPaths);
  if ((flags & 4) == 0) WriteBytes(c / "BBS" / "DATABASE.CFG", areas);
  // Files placed by a file system of their own; the run makes its own.
  HostFileSystem placing{RealHost()};

  // The database of the first area, and every other file its records name.
  const auto paths = RecordOf<SysPathsRecord>(sysPaths, 0);
  const auto area = RecordOf<DatabaseRecord>(areas, 0);
  std::string hostPath;
  if (PlaceFor(placing, areaDatabasePath(dataDir(paths), area), hostPath)) {
    WriteBytes(hostPath, database);
  }
  for (std::size_t n = 0; n < 8 && n < database.size() / 582; n += 2) {
    const auto record = RecordOf<FileRecord>(database, n);
    std::string lookupPath(trimBlanks(filePath(area)));
    if (lookupPath.empty() || lookupPath.back() != '\\') lookupPath += '\\';
    lookupPath += trimBlanks(fileName(record));
    if (PlaceFor(placing, lookupPath, hostPath)) {
      WriteBytes(hostPath, "file " + std::to_string(n));
    }
  }

  std::map<fs::path, std::string> before;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(treeRoot)) {
    if (entry.is_regular_file()) before[entry.path()] = ReadBytes(entry.path());
  }

  // The keys, then NUL bytes (no key) for the polls, unless the input
  // ends with the keys.
  static const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int keyFile = memfd_create("keys", MFD_CLOEXEC);
  std::string keyBytes(keys);
  if ((flags & 8) == 0) keyBytes.append(4096, '\0');
  if (write(keyFile, keyBytes.data(), keyBytes.size()) != static_cast<ssize_t>(keyBytes.size())) {
    std::abort();
  }
  lseek(keyFile, 0, SEEK_SET);
  ConsoleStartOn(faprobe::StreamOnDescriptor(keyFile), faprobe::StreamOnDescriptor(devNull));
  const char* argv[] = {"faprobe", command.c_str()};
  // The ends of the program as main() takes them: files closed, then what
  // each end writes (redirected: no key wait) and its exit code.
  NoticeSink notices;
  notices.outlet = StandardErrorOutletHoldingNothing();
  RunSettings settings;
  settings.notices = &notices;
  try {
    const RunEnding ending = RunFaprobe(CommandTextFromArguments(2, argv), settings);
    Check(ending.kind != RunEndKind::kSignal, "no signal was sent");
    Check(EndRun(ending, settings) == 0, "every end but an error gives 0");
  } catch (const RunError& error) {
    Check(EndRunOnError(error, settings) == 255, "an error report ends with 255");
  }
  ConsoleStartOn(faprobe::StreamOnDescriptor(devNull), faprobe::StreamOnDescriptor(devNull));
  close(keyFile);

  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(treeRoot)) {
    if (!entry.is_regular_file()) continue;
    const std::string after = ReadBytes(entry.path());
    const auto was = before.find(entry.path());
    if (was == before.end()) {
      Check(after.empty(), "a file that the run created is not empty");
      continue;
    }
    const std::string name = entry.path().filename().string();
    if (entry.path() == c / "BBS" / "DBGROUP.CFG" || entry.path() == c / "BBS" / "SYSPATHS.CFG" ||
        entry.path() == c / "BBS" / "DATABASE.CFG") {
      Check(after == was->second, "a configuration file changed");
    } else {
      Check(test::CheckDatabaseByRules(was->second, after).empty(),
            "a database changed beyond the record rules");
    }
  }
  for (const auto& [path, bytes] : before) Check(fs::exists(path), "a file vanished");
  return 0;
}
