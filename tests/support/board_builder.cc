/*
 * Makes the byte images of a board's records, writes them out as boards, and runs the program on
 * them as a child process. Record builders start from patterned filler and place the known fields
 * over it; the board makers join such records into files. Every run goes through Spawn, which sets
 * up the standard handles, and ends in WaitWithTimeout and Record, which turn the wait status into
 * a ProgramRun. The runners differ in where output goes: temporary files, a descriptor of the
 * caller's, or a pipe that is read while the child runs, with SpawnFaprobe, ReadUntil and
 * DrainAndWait called in that order.
 */
#include "support/board_builder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/board_layout.h"
#include "support/sanitizer_settings.h"

#ifndef FAPROBE_BINARY
#error "FAPROBE_BINARY names the program under test"
#endif

namespace faprobe::test {

namespace {

// Filler that depends on position and seed, with values from 0 to 250. Seed 3 begins 40, 47, 54: 0
// * 7 + 3 * 13 + 1 is 40, and each step adds 7. Seeds 251 apart give the same bytes.
std::string Pattern(std::size_t length, int seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 13 + 1) % 251);
  }
  return bytes;
}

// Overwrites in place and keeps the record's length only while the text ends inside it; a longer
// text would make the string grow and shift whatever record follows.
void Place(std::string& bytes, std::size_t offset, std::string_view text) {
  bytes.replace(offset, text.size(), text);
}

// The pointers lead into `texts`, which must outlive them and stay unchanged until execve. The
// null at the end is how execve finds the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Forks and execs the binary with the given standard handles; the child
// never returns.
pid_t Spawn(const fs::path& cwd, const std::vector<std::string>& arguments,
            const fs::path& inputPath, int outputFd, int errorFd,
            const std::vector<std::string>& environment, ClosedHandles closed = {}) {
  // All strings and pointer lists are built before fork, so the child only makes system calls and
  // never allocates memory.
  std::vector<std::string> argv{FAPROBE_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = WithSanitizerSettings(environment);
  std::vector<char*> argvPointers = CStrings(argv);
  std::vector<char*> envPointers = CStrings(envp);
  const std::string cwdText = cwd.string();
  const std::string inputText = inputPath.string();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Opened before chdir, so a relative input path is resolved against the test's directory and
    // not against `cwd`.
    const int inputFd = open(inputText.c_str(), O_RDONLY);
    if (inputFd < 0 || chdir(cwdText.c_str()) != 0) _exit(127);
    dup2(inputFd, 0);
    dup2(outputFd, 1);
    dup2(errorFd, 2);
    // Closing comes after the dup2 calls, which would otherwise open the same numbers again.
    if (closed.input) close(0);
    if (closed.output) close(1);
    if (closed.error) close(2);
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the test process; 127 is also the code for a failed open or chdir above.
    _exit(127);
  }
  return pid;
}

// An ended child either exited or was killed by a signal, so one field is set and the other keeps
// its default. A run killed at its timeout shows SIGKILL in termSignal.
void Record(ProgramRun& run, int status) {
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.termSignal = WTERMSIG(status);
}

// Waits for the child, killing it when it outlives the timeout.
int WaitWithTimeout(pid_t pid, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait after the kill collects the child, so no zombie is left and `status`
      // holds the signal.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status;
}

}  // namespace

std::string GroupRecordBytes(char groupType, char groupId) {
  std::string bytes = Pattern(layout::kGroupRecord, groupId);
  bytes[layout::kGroupType] = groupType;
  bytes[layout::kGroupId] = groupId;
  return bytes;
}

std::string SysPathsRecordBytes(std::string_view dataPath) {
  std::string bytes = Pattern(layout::kSysPathsRecord, 3);
  Place(bytes, layout::kDataPath, Padded(dataPath, layout::kDataPathWidth));
  return bytes;
}

std::string DatabaseRecordBytes(std::string_view baseName, std::string_view filePath,
                                std::string_view title, char areaId) {
  std::string bytes = Pattern(layout::kDatabaseRecord, areaId);
  Place(bytes, layout::kBaseName, Padded(baseName, layout::kBaseNameWidth));
  Place(bytes, layout::kFilePath, Padded(filePath, layout::kFilePathWidth));
  Place(bytes, layout::kTitle, Padded(title, layout::kTitleWidth));
  bytes[layout::kAreaId] = areaId;
  return bytes;
}

// The cast keeps the bit pattern of a negative value: -1 is stored as 4294967295. The missing flag
// starts at 1 and not at a filler value, so a test knows what it was before the run.
std::string FileRecordBytes(std::string_view fileName, int32_t raisedValue, int seed) {
  std::string bytes = Pattern(layout::kFileRecord, seed);
  Place(bytes, layout::kFileName, Padded(fileName, layout::kFileNameWidth));
  PutLe32(bytes, layout::kRaisedValue, static_cast<uint32_t>(raisedValue));
  PutLe16(bytes, layout::kMissingFlag, 1);
  return bytes;
}

// Needs root.path to be set. The directory for drive C: comes into being as the parent of BBS.
void MakeBoard(Board& board) {
  board.driveC = board.root.path / "c";
  board.driveD = board.root.path / "d";
  board.bbs = board.driveC / "BBS";
  fs::create_directories(board.bbs);
  fs::create_directories(board.driveD);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void PutFile(const fs::path& path, std::string_view contents, std::time_t modified) {
  WriteFile(path, contents);
  // Set after the write, which would itself move the modification time. Both access and
  // modification time get whole seconds.
  const timespec times[2] = {{modified, 0}, {modified, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + path.string());
  }
}

// Only the soft limit is lowered, so the process may raise it again afterwards. Children inherit
// it, and it also binds the test process while `run` is at work. A limit that cannot be read, set
// or restored gives a default ProgramRun.
ProgramRun UnderFileSizeLimit(std::uint64_t bytes, const std::function<ProgramRun()>& run) {
  rlimit before{};
  if (getrlimit(RLIMIT_FSIZE, &before) != 0) return {};
  rlimit limited = before;
  limited.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) return {};
  ProgramRun done = run();
  if (setrlimit(RLIMIT_FSIZE, &before) != 0) return {};
  return done;
}

// Puts `records` zero-filled records in front of the real ones in the chosen file. With 1000 group
// records, DBGROUP.CFG begins with 128000 zero bytes and the record for area A follows.
void MakeWalkBoard(Board& board, off_t records, WalkedFile walked) {
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATA" / "MAIN.DAT", FileRecordBytes("A.TXT", 1, 0));
  WriteFile(board.bbs / "DATABASE.CFG",
            DatabaseRecordBytes("MAIN", "C:\\FILES", "Main area", 'A') +
                DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A'));
  const bool areas = walked == WalkedFile::kDatabaseCfg;
  const fs::path file = board.bbs / (areas ? "DATABASE.CFG" : "DBGROUP.CFG");
  const off_t recordLength = areas ? 131 : 128;
  const std::string tail = ReadFile(file);
  // Cutting to 0 first drops the old records, so the second call fills the whole length with
  // zeros, which most file systems keep as a hole that takes no space.
  if (truncate(file.c_str(), 0) != 0 || truncate(file.c_str(), records * recordLength) != 0) {
    throw std::runtime_error("cannot lengthen " + file.string());
  }
  std::FILE* out = std::fopen(file.c_str(), "r+b");
  const bool written = out != nullptr && std::fseek(out, 0, SEEK_END) == 0 &&
                       std::fwrite(tail.data(), 1, tail.size(), out) == tail.size();
  if (out != nullptr) std::fclose(out);
  if (!written) throw std::runtime_error("cannot write " + file.string());
}

// 7 gives N00007.TXT. The largest int has ten digits and makes 15 characters, which with the
// terminator just fill the buffer.
std::string NumberedFileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "N%05d.TXT", i);
  return name;
}

std::string Joined(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  return bytes;
}

// Returns the database's bytes as written, for comparison after a run. Without `fileName` every
// record names X.TXT, the one file put in C:\COMMON; 582 is the length of a file record.
std::string MakeBigAreaBoard(Board& board, int count, std::string (*fileName)(int)) {
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG", DatabaseRecordBytes("BIG", "C:\\COMMON", "Big area", 'A') +
                                            DatabaseRecordBytes("", "", "", ' '));
  PutFile(board.driveC / "COMMON" / "X.TXT", "x", 0);
  std::string records;
  records.reserve(static_cast<std::size_t>(count) * 582);
  for (int i = 0; i < count; ++i) {
    records += FileRecordBytes(fileName != nullptr ? fileName(i) : "X.TXT", 0, i);
  }
  WriteFile(board.bbs / "DATA" / "BIG.DAT", records);
  return records;
}

std::vector<std::string> BoardEnvironment(const Board& board) {
  return {"TZ=UTC", "FAPROBE_DRIVE_C=" + board.driveC.string(),
          "FAPROBE_DRIVE_D=" + board.driveD.string()};
}

// Output goes to files and not to pipes, so a run that prints a lot never blocks while the parent
// only waits. The files are read once the child has ended, then removed.
ProgramRun RunFaprobe(const fs::path& cwd, const std::vector<std::string>& arguments,
                      const fs::path& inputPath, const std::vector<std::string>& environment,
                      int timeoutSeconds) {
  char outputName[] = "/tmp/faprobe-out-XXXXXX";
  char errorName[] = "/tmp/faprobe-err-XXXXXX";
  const int outputFd = mkstemp(outputName);
  const int errorFd = mkstemp(errorName);
  if (outputFd < 0 || errorFd < 0) throw std::runtime_error("mkstemp failed");
  const pid_t pid = Spawn(cwd, arguments, inputPath, outputFd, errorFd, environment);
  close(outputFd);
  close(errorFd);
  ProgramRun run;
  Record(run, WaitWithTimeout(pid, timeoutSeconds));
  run.output = ReadFile(outputName);
  run.errors = ReadFile(errorName);
  unlink(outputName);
  unlink(errorName);
  return run;
}

// The caller keeps `outputFd` and run.output stays empty; only the errors are collected here.
ProgramRun RunFaprobeWithOutput(const fs::path& cwd, const std::vector<std::string>& arguments,
                                const fs::path& inputPath,
                                const std::vector<std::string>& environment, int outputFd) {
  // Standard error is a pipe, which no file-size limit of the run reaches.
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = Spawn(cwd, arguments, inputPath, outputFd, errors[1], environment);
  // While the parent held this end open, read would never report the end of the pipe.
  close(errors[1]);
  // Read as it comes, so that many lines never hold the run back; the pipe
  // ends when the run does.
  char buffer[4096];
  ProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{errors[0], POLLIN, 0};
    // Waking every 100 ms lets the loop check its deadline even when the child is silent.
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(errors[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.errors.append(buffer, static_cast<std::size_t>(got));
  }
  close(errors[0]);
  Record(run, WaitWithTimeout(pid, 10));
  return run;
}

ProgramRun RunFaprobeWithClosedHandles(const fs::path& cwd,
                                       const std::vector<std::string>& arguments,
                                       const fs::path& inputPath,
                                       const std::vector<std::string>& environment,
                                       ClosedHandles closed) {
  char outputName[] = "/tmp/faprobe-out-XXXXXX";
  char errorName[] = "/tmp/faprobe-err-XXXXXX";
  const int outputFd = mkstemp(outputName);
  const int errorFd = mkstemp(errorName);
  if (outputFd < 0 || errorFd < 0) throw std::runtime_error("mkstemp failed");
  const pid_t pid = Spawn(cwd, arguments, inputPath, outputFd, errorFd, environment, closed);
  close(outputFd);
  close(errorFd);
  ProgramRun run;
  Record(run, WaitWithTimeout(pid, 60));
  run.output = ReadFile(outputName);
  run.errors = ReadFile(errorName);
  unlink(outputName);
  unlink(errorName);
  return run;
}

ProgramRun RunFaprobeWithInput(const Board& board, const std::vector<std::string>& arguments,
                               std::string_view input) {
  const fs::path inputPath = board.root.path / "input";
  WriteFile(inputPath, input);
  return RunFaprobe(board.bbs, arguments, inputPath, BoardEnvironment(board));
}

// The caller owns the child and the pipe's read end; DrainAndWait closes the one and collects the
// other. Errors go to `errorPath`, not into the ProgramRun.
SpawnedRun SpawnFaprobe(const fs::path& cwd, const std::vector<std::string>& arguments,
                        const fs::path& inputPath, const std::vector<std::string>& environment,
                        const fs::path& errorPath) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  SpawnedRun run;
  run.pid = Spawn(cwd, arguments, inputPath, pipeFds[1], errorFd, environment);
  close(pipeFds[1]);
  close(errorFd);
  run.outputFd = pipeFds[0];
  return run;
}

// `output` grows across calls and is searched whole, so text split between two reads is found, and
// text already there returns true without reading. False means the pipe ended or 60 seconds
// passed.
bool ReadUntil(const SpawnedRun& run, std::string_view text, std::string& output) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[512];
  while (output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd ready{run.outputFd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    // Small reads, so that little more than `text` is taken from the pipe.
    const ssize_t got = read(run.outputFd, buffer, sizeof buffer);
    if (got <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// `output` brings what ReadUntil has already taken from the pipe, so the result holds the run's
// output from its start.
ProgramRun DrainAndWait(SpawnedRun& run, std::string output) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{run.outputFd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(run.outputFd, buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(run.outputFd);
  run.outputFd = -1;
  ProgramRun result;
  Record(result, WaitWithTimeout(run.pid, 10));
  result.output = std::move(output);
  return result;
}

}  // namespace faprobe::test
