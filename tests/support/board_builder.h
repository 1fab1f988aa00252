// Small ZORV boards for whole-run tests, built in a temp dir from C++
// descriptions, and the running of the real faprobe binary on them.
//
// A board is a temp dir whose subdirectory "c" stands for drive C: (through
// FAPROBE_DRIVE_C) and "d" for drive D:. The board's configuration files
// live in C:\BBS, the working directory of a run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_bytes.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace faprobe::test {

namespace fs = std::filesystem;

// Record bytes. Every byte that FAPROBE does not name is filled with a
// pattern, so that a test sees when such a byte changes.
std::string GroupRecordBytes(char groupType, char groupId);
std::string SysPathsRecordBytes(std::string_view dataPath);
std::string DatabaseRecordBytes(std::string_view baseName, std::string_view filePath,
                                std::string_view title, char areaId);
// `seed` varies the pattern from record to record. The missing flag is 1,
// as a run that found the file missing left it, so a board of these
// records changed nothing since that run but the files found again (the
// records' changes are tested on boards built for them).
std::string FileRecordBytes(std::string_view fileName, int32_t raisedValue, int seed);

struct Board {
  TempDir root;
  fs::path driveC;  // root/c, drive C:
  fs::path driveD;  // root/d, drive D:
  fs::path bbs;     // C:\BBS, the current directory of a run
};

// Makes the drive directories and C:\BBS.
void MakeBoard(Board& board);

// Writes `bytes` to `path`, making its directories first.
void WriteFile(const fs::path& path, std::string_view bytes);
// A file with the given contents and modification time (seconds since the
// epoch), set with utimensat.
void PutFile(const fs::path& path, std::string_view contents, std::time_t modified);

// A board of one chosen area, BIG (C:\COMMON, id A, then a last record that
// is never visited and holds no area), whose database holds `count` records, record i made
// with seed i and naming fileName(i) (X.TXT when no function is given), and
// X.TXT present. Gives the database's bytes.
std::string MakeBigAreaBoard(Board& board, int count, std::string (*fileName)(int) = nullptr);

// N00000.TXT, N00001.TXT, ...: a name of its own for each record of a big
// area, none of them on disk, so every line of the scan differs from the
// one before.
std::string NumberedFileName(int i);

// The configuration file that a walk board makes long.
enum class WalkedFile { kDatabaseCfg, kDbgroupCfg };
// A board whose one chosen area, A (C:\FILES, MAIN.DAT of one record that
// names A.TXT), comes after `records` records of zeros in `walked`, a hole
// that costs no disk: none of them is a chosen area, none lists file areas,
// so the run walks them, showing nothing, before it checks the area.
// DBGROUP.CFG's one group is its last record, DATABASE.CFG's area and the
// never-visited record its last two.
void MakeWalkBoard(Board& board, off_t records, WalkedFile walked);

// Joins record texts into the bytes of a record file.
std::string Joined(const std::vector<std::string>& records);

// The environment of a run: TZ=UTC and the board's two drives.
std::vector<std::string> BoardEnvironment(const Board& board);

struct ProgramRun {
  int exitCode = -1;   // the exit status, -1 when the program did not exit
  int termSignal = 0;  // the signal that killed it, if one did
  std::string output;  // standard output, every byte
  std::string errors;  // standard error
};

// Runs the faprobe binary in `cwd` with `arguments`, standard input read
// from `inputPath`, standard output and error into files. Kills it after
// `timeoutSeconds`.
ProgramRun RunFaprobe(const fs::path& cwd, const std::vector<std::string>& arguments,
                      const fs::path& inputPath, const std::vector<std::string>& environment,
                      int timeoutSeconds = 60);
// RunFaprobe with standard output on `outputFd` (kept open by the caller)
// and standard error on a pipe; `output` of the result stays empty.
ProgramRun RunFaprobeWithOutput(const fs::path& cwd, const std::vector<std::string>& arguments,
                                const fs::path& inputPath,
                                const std::vector<std::string>& environment, int outputFd);
// The standard handles that a run starts with closed.
struct ClosedHandles {
  bool input = false;
  bool output = false;
  bool error = false;
};
// RunFaprobe with some of the standard handles closed at the start; the
// output and errors of a closed handle stay empty.
ProgramRun RunFaprobeWithClosedHandles(const fs::path& cwd,
                                       const std::vector<std::string>& arguments,
                                       const fs::path& inputPath,
                                       const std::vector<std::string>& environment,
                                       ClosedHandles closed);
// The same with standard input given as bytes (kept in a file of the board).
ProgramRun RunFaprobeWithInput(const Board& board, const std::vector<std::string>& arguments,
                               std::string_view input);

// `run` (a run of the program, which inherits the limit) under the
// file-size limit of `ulimit -f` set to `bytes`, the test's own limit put
// back after it; the test writes nothing large meanwhile. A run whose
// limit could not be set or put back fails its test.
ProgramRun UnderFileSizeLimit(std::uint64_t bytes, const std::function<ProgramRun()>& run);

// A run whose standard output is a pipe that the test reads at its own pace.
struct SpawnedRun {
  pid_t pid = -1;
  int outputFd = -1;
};
// Standard error goes to `errorPath`.
SpawnedRun SpawnFaprobe(const fs::path& cwd, const std::vector<std::string>& arguments,
                        const fs::path& inputPath, const std::vector<std::string>& environment,
                        const fs::path& errorPath = "/dev/null");
// Reads from the pipe until `text` has arrived (or the pipe ends); appends
// what it read to `output`.
bool ReadUntil(const SpawnedRun& run, std::string_view text, std::string& output);
// Reads the pipe to its end, then waits for the program.
ProgramRun DrainAndWait(SpawnedRun& run, std::string output);

}  // namespace faprobe::test
