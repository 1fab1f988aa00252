// faprobe_benchrun: generates fresh boards, runs FAPROBE and the baseline
// on them one after the other, several times, each run from the same bytes,
// and prints the medians, the ratio FAPROBE / baseline and the peak memory
// of each program. One run at a time, so the figures are honest.
//
// FAPROBE runs with drive X: and the working directory at the board's
// root, standard input from /dev/zero (every key poll reads a byte that is
// not ESC) and standard output to a file, or, in the terminal scenario, on
// a pseudo-terminal that is drained as fast as it can be read.
//
// On the cold boards FAPROBE runs with the cold-storage model preloaded
// (cold_storage.c): the first touch of each path under the board waits a
// fixed delay, as on a network share or a disk just after a reboot.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board.h"
#include "board_check.h"
#include "counts.h"
#include "process_run.h"

namespace faprobe::bench {
namespace {

struct Options {
  std::string faprobe = "build/faprobe";
  std::string baseline = "build/bench/faprobe_baseline";
  std::string launcher;     // beside the runner by default
  std::string coldLibrary;  // the cold-storage model, beside the runner by default
  long coldDelayMicroseconds = 1000;
  bool coldSerial = false;  // also time the cold boards without the lookahead
  std::string slowMount;    // the FUSE slow mount, beside the runner by default
  long fuseDelayMicroseconds = 1000;
  std::string fuseCacheSeconds = "1";
  std::string fusePlus;     // "", "--plus" or "--no-plus"
  bool fuseSerial = false;  // also time the FUSE boards once without the lookahead
  double hangSeconds = 30;
  std::string work;
  int reps = 5;
  int warmups = 1;  // untimed runs of each program first, so caches are warm for all
  bool smoke = false;
  bool keep = false;
  std::vector<std::string> only;
  bool counts = false;  // the counts mode (counts.h) instead of the timed boards
  int countsSmallAreas = 1;
  int countsLargeAreas = 20;
};

constexpr int kSettleSeconds = 4;

// One figure over the repetitions.
struct Series {
  std::vector<Measure> runs;
  void Add(const Measure& measure) { runs.push_back(measure); }
  template <typename Field>
  double Median(Field field) const {
    std::vector<double> values;
    for (const Measure& run : runs) values.push_back(static_cast<double>(field(run)));
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }
  double Wall() const {
    return Median([](const Measure& m) { return m.seconds; });
  }
  double Cpu() const {
    return Median([](const Measure& m) { return m.cpuSeconds; });
  }
  long Peak() const {
    long peak = 0;
    for (const Measure& run : runs) peak = std::max(peak, run.peakKb);
    return peak;
  }
  uint64_t Bytes() const { return runs.empty() ? 0 : runs.front().outputBytes; }
};

struct Scenario {
  std::string name;
  BoardShape shape;
  bool withBaseline = true;
  bool terminal = false;  // FAPROBE to a file and on a terminal
  // FAPROBE also with its lookahead off (FAPROBE_LOOKAHEAD=0), taking turns
  // with the default run, so the lookahead's own cost shows.
  bool withSerial = false;
  bool cold = false;  // FAPROBE under the cold-storage model
  // FAPROBE also with --audit=FILE, taking turns with the plain run, so the
  // audit's own cost shows.
  bool withAudit = false;
  // FAPROBE also with --report=FILE, likewise.
  bool withReport = false;
  // On the slow mount (a FUSE file system over the area directories):
  // 0 not, 1 lookups in a directory as the kernel takes them, 2 the kernel
  // told to take them one at a time per directory.
  int fuse = 0;
  // On the slow mount, a file whose lookup hangs: runs that ESC ends ten
  // records before it, with the lookahead and without it.
  bool hang = false;
};

struct Result {
  Scenario scenario;
  Series faprobe;
  Series baseline;
  Series serial;                             // FAPROBE with FAPROBE_LOOKAHEAD=0
  Series terminal;                           // standard input and output on the terminal
  Series terminalOutput;                     // only standard output on the terminal
  Series audited;                            // FAPROBE with --audit=FILE
  Series reported;                           // FAPROBE with --report=FILE
  std::vector<double> endAfterSignal;        // hang runs: the run's wall time
  std::vector<double> endAfterSignalSerial;  // the same without the lookahead
  long checkDifferences = 0;
  bool failed = false;
};

BoardShape Shape(int areas, int records, double otherCase) {
  BoardShape shape;
  shape.areas = areas;
  shape.recordsPerArea = records;
  shape.presentShare = 0.5;
  shape.otherCaseShare = otherCase;
  return shape;
}

// 8,000 records in two directories on the slow mount.
Scenario FuseScenario(const char* name, double otherCase, int fuse) {
  Scenario scenario{name, Shape(2, 4000, otherCase), false, false, false, false};
  scenario.fuse = fuse;
  return scenario;
}

// One area of 4,000 records on the slow mount, with a hung file half way.
Scenario HangScenario(const char* name, int fuse) {
  Scenario scenario{name, Shape(1, 4000, 0), false, false, false, false};
  scenario.fuse = fuse;
  scenario.hang = true;
  return scenario;
}

std::vector<Scenario> FullScenarios() {
  return {
      {"10k", Shape(2, 5000, 0), true, false, false, false},
      {"100k", Shape(20, 5000, 0), true, false, true, false, true, true},
      {"1m", Shape(200, 5000, 0), true, false, true, false},
      {"1m-other-case", Shape(200, 5000, 1.0), true, false, true, false},
      {"tty-100k", Shape(20, 5000, 0), false, true, false, false},
      {"cold-100k", Shape(20, 5000, 0), false, false, false, true},
      {"cold-100k-other-case", Shape(20, 5000, 1.0), false, false, false, true},
      FuseScenario("fuse-8k", 0, 1),
      FuseScenario("fuse-8k-other-case", 1.0, 1),
      FuseScenario("fuse-serial-8k", 0, 2),
      FuseScenario("fuse-serial-8k-other-case", 1.0, 2),
      HangScenario("fuse-hang", 1),
      HangScenario("fuse-serial-hang", 2),
  };
}

// Small boards that touch every path of the runner and the check.
std::vector<Scenario> SmokeScenarios() {
  Scenario same{"smoke-same-case", Shape(1, 4000, 0), true, false, true, false};
  same.shape.showSize = true;
  same.shape.stampDate = true;
  Scenario other{"smoke-other-case", Shape(2, 2000, 0.5), true, false, false, false, true, true};
  other.shape.areasOnCommandLine = true;
  other.shape.filesPerDirectory = 1500;
  other.shape.seed = 7;
  Scenario terminal{"smoke-tty", Shape(1, 2000, 0.5), false, true, false, false};
  terminal.shape.showSize = true;
  terminal.shape.seed = 3;
  // A short delay keeps the smoke run quick; it only shows that a run under
  // the model finishes and leaves the right records.
  Scenario cold{"smoke-cold", Shape(2, 500, 0.5), false, false, false, true};
  cold.shape.seed = 5;
  return {same, other, terminal, cold};
}

std::vector<std::string> FaprobeArguments(const Options& options, const BoardShape& shape) {
  std::vector<std::string> arguments{options.faprobe};
  std::string command = CommandText(shape);
  if (!command.empty()) arguments.push_back(command);
  return arguments;
}

std::vector<std::string> BaselineArguments(const Options& options, const BoardShape& shape,
                                           const std::string& root) {
  std::vector<std::string> arguments{options.baseline, root, AreaIds(shape)};
  if (shape.showSize) arguments.emplace_back("--size");
  if (shape.stampDate) arguments.emplace_back("--stamp");
  // A board with names on disk in another letter case is measured against
  // the least sound work for such names.
  if (shape.otherCaseShare > 0) arguments.emplace_back("--other-case");
  return arguments;
}

// The audit's rows by kind; false when the file cannot be read.
bool CountAuditRows(const std::string& path, std::map<std::string, long>& rows) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char line[4096];
  bool header = true;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    const std::string_view text(line);
    if (!header) ++rows[std::string(text.substr(0, text.find(',')))];
    header = false;
  }
  std::fclose(file);
  return true;
}

// The audit of a generated board: every file that no record names is an
// orphan, and nothing else is found.
void CheckAudit(const Scenario& scenario, const std::string& path, Result& result) {
  long orphans = 0;
  for (int area = 1; area <= scenario.shape.areas; ++area) {
    int present = 0;
    for (int n = 1; n <= scenario.shape.recordsPerArea; ++n) {
      if (FileOnDisk(scenario.shape, area, n).present) ++present;
    }
    orphans += std::max(0, scenario.shape.filesPerDirectory - present);
  }
  std::map<std::string, long> rows;
  const bool read = CountAuditRows(path, rows);
  const long others = static_cast<long>(rows.size()) - (rows.count("orphan") != 0 ? 1 : 0);
  if (!read || rows["orphan"] != orphans || others != 0) {
    std::printf("  the audit found %ld orphans (of %ld) and %ld other kinds of row\n",
                rows["orphan"], orphans, others);
    result.failed = true;
  }
}

// The outcome cell of a report row: the fifth, after four cells that may be
// quoted (a quoted cell holds no line break, and a quote inside it is
// doubled).
std::string_view OutcomeOf(std::string_view row) {
  std::size_t at = 0;
  for (int cell = 0; cell < 4 && at < row.size(); ++cell) {
    bool quoted = false;
    while (at < row.size() && (quoted || row[at] != ',')) {
      if (row[at] == '"') quoted = !quoted;
      ++at;
    }
    ++at;
  }
  const std::size_t end = row.find(',', at);
  return at < row.size() ? row.substr(at, end - at) : std::string_view();
}

// The report of a generated board: one row per record of the chosen areas,
// found exactly where the board has the file.
void CheckReport(const Scenario& scenario, const std::string& path, Result& result) {
  long expectedFound = 0;
  for (int area = 1; area <= scenario.shape.areas; ++area) {
    for (int n = 1; n <= scenario.shape.recordsPerArea; ++n) {
      if (FileOnDisk(scenario.shape, area, n).present) ++expectedFound;
    }
  }
  long rows = 0;
  long found = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  char line[8192];
  bool header = true;
  while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
    if (!header) {
      ++rows;
      if (OutcomeOf(line) == "found") ++found;
    }
    header = false;
  }
  if (file != nullptr) std::fclose(file);
  if (rows != ChosenRecords(scenario.shape) || found != expectedFound) {
    std::printf("  the report has %ld rows (of %lld), %ld found (of %ld)\n", rows,
                static_cast<long long>(ChosenRecords(scenario.shape)), found, expectedFound);
    result.failed = true;
  }
}

// Back to the generated bytes, and on the disk, before a timed run.
void Restore(const BoardShape& shape, const std::string& root) {
  RestoreAreaDatabases(shape, root);
  sync();
}

bool Succeeded(const Measure& measure, const std::string& who, Result& result) {
  if (WIFEXITED(measure.status) && WEXITSTATUS(measure.status) == 0) return true;
  std::printf("  %s failed: %s\n", who.c_str(), Describe(measure.status).c_str());
  result.failed = true;
  return false;
}

void Check(const Scenario& scenario, const std::string& root, const std::string& who,
           bool foundByAnyCase, Result& result) {
  BoardCheck check = CheckAreaDatabases(scenario.shape, root, foundByAnyCase);
  result.checkDifferences += check.differences;
  if (check.differences != 0) {
    std::printf("  %s: %ld records differ from what the rules make of them\n", who.c_str(),
                check.differences);
    for (const std::string& line : check.report) std::printf("    %s\n", line.c_str());
    result.failed = true;
  }
}

// A run's output without its elapsed-time line, which differs between two
// runs that straddle a second.
std::string OutputWithoutElapsedTime(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, got);
    std::fclose(file);
  }
  const size_t line = text.rfind("Elapsed Time");
  if (line != std::string::npos) text.erase(line, text.find('\n', line) - line);
  return text;
}

// The last line of a file, without its line end ("" when there is none).
std::string ReadText(const std::string& path) {
  std::string text = OutputWithoutElapsedTime(path);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t line = text.rfind('\n');
  return line == std::string::npos ? text : text.substr(line + 1);
}

bool SameOutput(const std::string& a, const std::string& b) {
  return OutputWithoutElapsedTime(a) == OutputWithoutElapsedTime(b);
}

std::string BoardRoot(const Scenario& scenario, const Options& options) {
  return options.work + "/" + scenario.name;
}

void Generate(const Scenario& scenario, const Options& options) {
  const std::string root = BoardRoot(scenario, options);
  std::filesystem::remove_all(root);
  std::printf("%s: %d areas x %d records, present %.2f, other case %.2f, command \"%s\"\n",
              scenario.name.c_str(), scenario.shape.areas, scenario.shape.recordsPerArea,
              scenario.shape.presentShare, scenario.shape.otherCaseShare,
              CommandText(scenario.shape).c_str());
  double start = Now();
  GenerateBoard(scenario.shape, root);
  std::printf("  board generated in %.1f s under %s\n", Now() - start, root.c_str());
  std::fflush(stdout);
}

// The settings of FAPROBE's runs on a board: the model on a cold board,
// and the lookahead off for the serial runs.
Settings FaprobeSettings(const Scenario& scenario, const Options& options, const std::string& root,
                         bool serial) {
  Settings settings;
  if (scenario.cold) {
    settings.push_back("LD_PRELOAD=" + options.coldLibrary);
    settings.push_back("COLD_STORAGE_ROOT=" + root);
    settings.push_back("COLD_STORAGE_DELAY_US=" + std::to_string(options.coldDelayMicroseconds));
  }
  if (serial) settings.emplace_back("FAPROBE_LOOKAHEAD=0");
  return settings;
}

// The slow mount over the board's area directories (F): the directories
// are moved to F.store and a fresh mount of them is made for every run, so
// every run starts with the kernel's caches of the mount empty.

std::string MountPoint(const std::string& root) { return root + "/F"; }
std::string MountStore(const std::string& root) { return root + "/F.store"; }

// Why the slow-mount boards cannot run here, or "" when they can.
std::string SlowMountMissing(const Options& options) {
  if (access(options.slowMount.c_str(), X_OK) != 0) {
    return "the slow mount is not built (it needs libfuse3-dev)";
  }
  if (access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse is missing or not usable here";
  return "";
}

void PrepareMount(const std::string& root) {
  std::filesystem::rename(MountPoint(root), MountStore(root));
  std::filesystem::create_directory(MountPoint(root));
}

void UndoMount(const std::string& root) {
  if (!std::filesystem::exists(MountStore(root))) return;
  std::filesystem::remove(MountPoint(root));
  std::filesystem::rename(MountStore(root), MountPoint(root));
}

bool Mounted(const std::string& root) {
  struct stat board {};
  struct stat mount {};
  return stat(root.c_str(), &board) == 0 && stat(MountPoint(root).c_str(), &mount) == 0 &&
         board.st_dev != mount.st_dev;
}

void ToDevNull() {
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
}

// Starts a fresh slow mount; -1 when it did not come up.
pid_t StartMount(const Scenario& scenario, const Options& options, const std::string& root,
                 const std::vector<std::string>& extra) {
  std::vector<std::string> arguments{options.slowMount,
                                     MountStore(root),
                                     MountPoint(root),
                                     "--delay-us",
                                     std::to_string(options.fuseDelayMicroseconds),
                                     "--cache-s",
                                     options.fuseCacheSeconds,
                                     "--log",
                                     options.work + "/" + scenario.name + ".mount.log"};
  if (scenario.fuse == 2) arguments.emplace_back("--serial");
  if (!options.fusePlus.empty()) arguments.push_back(options.fusePlus);
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const pid_t pid = fork();
  if (pid == 0) {
    ToDevNull();
    std::vector<char*> argv = Pointers(arguments);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  for (int i = 0; i < 500 && !Mounted(root); ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!Mounted(root)) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

void StopMount(pid_t pid, const std::string& root) {
  if (pid < 0) return;
  const std::string mountPoint = MountPoint(root);
  const pid_t helper = fork();
  if (helper == 0) {
    ToDevNull();
    execlp("fusermount3", "fusermount3", "-u", "-z", mountPoint.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (helper > 0) waitpid(helper, &status, 0);
  if (helper <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    umount2(mountPoint.c_str(), MNT_DETACH);
  }
  waitpid(pid, nullptr, 0);
}

// One run of FAPROBE on a fresh mount; false when the mount did not come up.
bool RunOnMount(const Scenario& scenario, const Options& options, const std::string& root,
                const std::string& outputPath, const Settings& settings, Measure& measure) {
  Restore(scenario.shape, root);
  const pid_t mount = StartMount(scenario, options, root, {});
  if (mount < 0) return false;
  const std::vector<std::string> faprobe = FaprobeArguments(options, scenario.shape);
  measure = Run(options.launcher, faprobe, root, outputPath, Output::kFile, settings);
  StopMount(mount, root);
  return true;
}

void RunFuseBoard(const Scenario& scenario, const Options& options, const std::string& root,
                  const std::string& outputPath, Result& result) {
  const int reps = std::min(options.reps, 5);
  for (int rep = 1; rep <= reps && !result.failed; ++rep) {
    Measure run;
    if (!RunOnMount(scenario, options, root, outputPath, {}, run)) {
      std::printf("  skipped: the slow mount did not come up\n");
      return;
    }
    if (!Succeeded(run, "FAPROBE", result)) break;
    result.faprobe.Add(run);
    // The check reads the files' times, through the mount when it is there.
    if (rep == 1) Check(scenario, root, "FAPROBE", true, result);
    std::printf("  rep %d: FAPROBE %.3f s", rep, run.seconds);
    if (rep == 1 && options.fuseSerial) {
      Measure off;
      if (RunOnMount(scenario, options, root, outputPath + ".serial", {"FAPROBE_LOOKAHEAD=0"},
                     off) &&
          Succeeded(off, "FAPROBE without lookahead", result)) {
        result.serial.Add(off);
        std::printf(", without lookahead %.3f s", off.seconds);
        if (!SameOutput(outputPath, outputPath + ".serial")) {
          std::printf("\n  FAPROBE wrote other bytes with the lookahead than without it");
          result.failed = true;
        }
      }
    }
    std::printf("  (%s)\n", ReadText(options.work + "/" + scenario.name + ".mount.log").c_str());
    std::fflush(stdout);
  }
}

// The first present record from `n` on, going by `step`; 0 when none.
int PresentRecord(const BoardShape& shape, int n, int step) {
  for (; n >= 1 && n <= shape.recordsPerArea; n += step) {
    if (FileOnDisk(shape, 1, n).present) return n;
  }
  return 0;
}

// One run with the hung file: ESC comes at the key poll of record `escAt`,
// ten records before the hung one (one key poll for the area, then one per
// record, read from a file). Gives FAPROBE's wall time; `note` has its exit
// and the mount's figures.
double HangRun(const Scenario& scenario, const Options& options, const std::string& root,
               const std::string& hungName, int escAt, bool withLookahead, std::string& note) {
  Restore(scenario.shape, root);
  char hangSeconds[32];
  std::snprintf(hangSeconds, sizeof hangSeconds, "%g", options.hangSeconds);
  const pid_t mount =
      StartMount(scenario, options, root, {"--hang", hungName, "--hang-s", hangSeconds});
  if (mount < 0) {
    note = "the slow mount did not come up";
    return -1;
  }
  const std::string keysPath = options.work + "/" + scenario.name + ".keys";
  std::string keys(static_cast<size_t>(escAt), '\0');
  keys.push_back('\x1b');
  WriteWholeFile(keysPath, reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
  Settings settings;
  if (!withLookahead) settings.emplace_back("FAPROBE_LOOKAHEAD=0");
  std::vector<std::string> environment = ChildEnvironment(root, Output::kFile, settings);
  std::vector<std::string> arguments = FaprobeArguments(options, scenario.shape);
  const std::string outputPath = options.work + "/" + scenario.name + ".out";
  const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const double started = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int input = open(keysPath.c_str(), O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
    StartChild(root, arguments, environment, false, output);
  }
  close(output);
  int status = 0;
  waitpid(pid, &status, 0);
  const double took = Now() - started;
  StopMount(mount, root);
  note = Describe(status) + ", " + ReadText(options.work + "/" + scenario.name + ".mount.log");
  return took;
}

void RunHangBoard(const Scenario& scenario, const Options& options, const std::string& root,
                  Result& result) {
  const int hung = PresentRecord(scenario.shape, scenario.shape.recordsPerArea / 2, 1);
  const int escAt = hung - 10;
  const std::string hungName = FileOnDisk(scenario.shape, 1, hung).diskName;
  std::printf("  record %d (%s) hangs %g s; ESC at record %d\n", hung, hungName.c_str(),
              options.hangSeconds, escAt);
  const int reps = std::min(options.reps, 5);
  for (int rep = 1; rep <= reps; ++rep) {
    std::string noteOn;
    std::string noteOff;
    const double on = HangRun(scenario, options, root, hungName, escAt, true, noteOn);
    const double off = HangRun(scenario, options, root, hungName, escAt, false, noteOff);
    result.endAfterSignal.push_back(on);
    result.endAfterSignalSerial.push_back(off);
    std::printf("  rep %d: FAPROBE %.3f s (%s), without lookahead %.3f s (%s)\n", rep, on,
                noteOn.c_str(), off, noteOff.c_str());
    std::fflush(stdout);
  }
}

// A board on the slow mount: skipped with a message where it cannot run.
Result RunMountScenario(const Scenario& scenario, const Options& options) {
  Result result{};
  result.scenario = scenario;
  const std::string root = BoardRoot(scenario, options);
  const std::string outputPath = options.work + "/" + scenario.name + ".out";
  std::printf("%s:\n", scenario.name.c_str());
  if (const std::string missing = SlowMountMissing(options); !missing.empty()) {
    std::printf("  skipped: %s\n", missing.c_str());
  } else {
    PrepareMount(root);
    if (scenario.hang) {
      RunHangBoard(scenario, options, root, result);
    } else {
      RunFuseBoard(scenario, options, root, outputPath, result);
    }
    UndoMount(root);
  }
  if (!options.keep) {
    std::filesystem::remove_all(root);
    std::filesystem::remove(outputPath);
    std::filesystem::remove(outputPath + ".serial");
  }
  return result;
}

// One timed run with --report=FILE; checked in the first repetition. False
// when it failed.
bool TimeReported(const Scenario& scenario, const Options& options,
                  const std::vector<std::string>& faprobe, const std::string& root,
                  const std::string& outputPath, const Settings& settings, int rep,
                  Result& result) {
  Restore(scenario.shape, root);
  std::vector<std::string> reported = faprobe;
  reported.push_back("--report=" + outputPath + ".report.csv");
  // An earlier report is replaced; anything else under the name is refused.
  Measure run =
      Run(options.launcher, reported, root, outputPath + ".reported", Output::kFile, settings);
  if (!Succeeded(run, "FAPROBE with --report", result)) return false;
  result.reported.Add(run);
  if (rep == 1) {
    Check(scenario, root, "FAPROBE with --report", true, result);
    CheckReport(scenario, outputPath + ".report.csv", result);
    if (!SameOutput(outputPath, outputPath + ".reported")) {
      std::printf("  FAPROBE wrote other bytes with --report than without it\n");
      result.failed = true;
    }
  }
  return true;
}

Result RunScenario(const Scenario& scenario, const Options& options) {
  if (scenario.fuse != 0) return RunMountScenario(scenario, options);
  Result result{};
  result.scenario = scenario;
  const std::string root = BoardRoot(scenario, options);
  const std::string outputPath = options.work + "/" + scenario.name + ".out";
  std::printf("%s:\n", scenario.name.c_str());
  std::fflush(stdout);

  const std::vector<std::string> faprobe = FaprobeArguments(options, scenario.shape);
  const std::vector<std::string> baseline = BaselineArguments(options, scenario.shape, root);
  const Settings lookahead = FaprobeSettings(scenario, options, root, false);
  const Settings serial = FaprobeSettings(scenario, options, root, true);
  // A cold board starts cold in every run (the model lives in the process),
  // and its serial run takes records x delay: once is enough, and only when
  // asked for.
  const bool withSerial = scenario.withSerial || (scenario.cold && options.coldSerial);
  const int reps = scenario.cold ? std::min(options.reps, 3) : options.reps;
  // The first lookups of a fresh board fill the kernel's name caches (the
  // missing names too); every timed run finds them filled.
  const int warmups = scenario.cold ? 0 : options.warmups;
  for (int warmup = 1; warmup <= warmups && !result.failed; ++warmup) {
    Restore(scenario.shape, root);
    Succeeded(Run(options.launcher, faprobe, root, outputPath, Output::kFile, lookahead), "FAPROBE",
              result);
    if (scenario.withBaseline) {
      Restore(scenario.shape, root);
      Succeeded(Run(options.launcher, baseline, root, outputPath + ".baseline", Output::kFile),
                "baseline", result);
    }
  }
  for (int rep = 1; rep <= reps && !result.failed; ++rep) {
    Restore(scenario.shape, root);
    Measure run = Run(options.launcher, faprobe, root, outputPath, Output::kFile, lookahead);
    if (!Succeeded(run, "FAPROBE", result)) break;
    result.faprobe.Add(run);
    if (rep == 1) Check(scenario, root, "FAPROBE", true, result);

    if (withSerial && (!scenario.cold || rep == 1)) {
      Restore(scenario.shape, root);
      Measure off =
          Run(options.launcher, faprobe, root, outputPath + ".serial", Output::kFile, serial);
      if (!Succeeded(off, "FAPROBE without lookahead", result)) break;
      result.serial.Add(off);
      if (rep == 1) Check(scenario, root, "FAPROBE without lookahead", true, result);
      if (rep == 1 && !SameOutput(outputPath, outputPath + ".serial")) {
        std::printf("  FAPROBE wrote other bytes with the lookahead than without it\n");
        result.failed = true;
      }
    }
    if (scenario.withAudit) {
      Restore(scenario.shape, root);
      std::vector<std::string> audited = faprobe;
      audited.push_back("--audit=" + outputPath + ".audit.csv");
      Measure withAudit =
          Run(options.launcher, audited, root, outputPath + ".audited", Output::kFile, lookahead);
      if (!Succeeded(withAudit, "FAPROBE with --audit", result)) break;
      result.audited.Add(withAudit);
      if (rep == 1) {
        Check(scenario, root, "FAPROBE with --audit", true, result);
        CheckAudit(scenario, outputPath + ".audit.csv", result);
        if (!SameOutput(outputPath, outputPath + ".audited")) {
          std::printf("  FAPROBE wrote other bytes with --audit than without it\n");
          result.failed = true;
        }
      }
    }
    if (scenario.withReport &&
        !TimeReported(scenario, options, faprobe, root, outputPath, lookahead, rep, result)) {
      break;
    }
    if (scenario.withBaseline) {
      Restore(scenario.shape, root);
      Measure base = Run(options.launcher, baseline, root, outputPath + ".baseline", Output::kFile);
      if (!Succeeded(base, "baseline", result)) break;
      result.baseline.Add(base);
      // The baseline finds a name in another letter case only where it
      // does the other-case work.
      if (rep == 1 && options.smoke) {
        Check(scenario, root, "baseline", scenario.shape.otherCaseShare > 0, result);
      }
    }
    if (scenario.terminal) {
      Restore(scenario.shape, root);
      Measure tty = Run(options.launcher, faprobe, root, outputPath, Output::kTerminal);
      if (!Succeeded(tty, "FAPROBE on a terminal", result)) break;
      result.terminal.Add(tty);
      if (rep == 1) Check(scenario, root, "FAPROBE on a terminal", true, result);
      Restore(scenario.shape, root);
      Measure ttyOut = Run(options.launcher, faprobe, root, outputPath, Output::kTerminalOutput);
      if (!Succeeded(ttyOut, "FAPROBE with output on a terminal", result)) break;
      result.terminalOutput.Add(ttyOut);
    }
    std::printf("  rep %d: FAPROBE %.3f s", rep, run.seconds);
    if (!result.serial.runs.empty() && (!scenario.cold || rep == 1))
      std::printf(", without lookahead %.3f s", result.serial.runs.back().seconds);
    if (!result.audited.runs.empty())
      std::printf(", with --audit %.3f s", result.audited.runs.back().seconds);
    if (!result.reported.runs.empty())
      std::printf(", with --report %.3f s", result.reported.runs.back().seconds);
    if (!result.baseline.runs.empty())
      std::printf(", baseline %.3f s", result.baseline.runs.back().seconds);
    if (!result.terminal.runs.empty()) {
      std::printf(", terminal %.3f s, terminal output only %.3f s",
                  result.terminal.runs.back().seconds, result.terminalOutput.runs.back().seconds);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  if (!options.keep) {
    std::filesystem::remove_all(root);
    std::filesystem::remove(outputPath);
    std::filesystem::remove(outputPath + ".serial");
    std::filesystem::remove(outputPath + ".baseline");
    std::filesystem::remove(outputPath + ".audited");
    std::filesystem::remove(outputPath + ".audit.csv");
    std::filesystem::remove(outputPath + ".reported");
    std::filesystem::remove(outputPath + ".report.csv");
  }
  return result;
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

void PrintTable(const std::vector<Result>& results) {
  std::printf(
      "\n| Board | Records | FAPROBE s (cpu) | Baseline s (cpu) | Ratio | FAPROBE peak KB | "
      "Baseline peak KB | Output bytes |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const Result& result : results) {
    if (result.faprobe.runs.empty()) continue;
    const Scenario& s = result.scenario;
    std::printf("| %s | %lld | %.3f (%.3f) | ", s.name.c_str(),
                static_cast<long long>(ChosenRecords(s.shape)), result.faprobe.Wall(),
                result.faprobe.Cpu());
    if (!result.baseline.runs.empty()) {
      std::printf("%.3f (%.3f) | %.2f | %ld | %ld | %llu |\n", result.baseline.Wall(),
                  result.baseline.Cpu(), Ratio(result.faprobe.Wall(), result.baseline.Wall()),
                  result.faprobe.Peak(), result.baseline.Peak(),
                  static_cast<unsigned long long>(result.faprobe.Bytes()));
    } else {
      std::printf("- | - | %ld | - | %llu |\n", result.faprobe.Peak(),
                  static_cast<unsigned long long>(result.faprobe.Bytes()));
    }
    if (!result.serial.runs.empty()) {
      std::printf("| %s without lookahead | %lld | %.3f (%.3f) | ", s.name.c_str(),
                  static_cast<long long>(ChosenRecords(s.shape)), result.serial.Wall(),
                  result.serial.Cpu());
      if (!result.baseline.runs.empty()) {
        std::printf("%.3f | %.2f | %ld | - | %llu |\n", result.baseline.Wall(),
                    Ratio(result.serial.Wall(), result.baseline.Wall()), result.serial.Peak(),
                    static_cast<unsigned long long>(result.serial.Bytes()));
      } else {
        std::printf("- | - | %ld | - | %llu |\n", result.serial.Peak(),
                    static_cast<unsigned long long>(result.serial.Bytes()));
      }
    }
    if (!result.audited.runs.empty()) {
      std::printf("| %s with --audit | %lld | %.3f (%.3f) | - | %.2f x plain | %ld | - | %llu |\n",
                  s.name.c_str(), static_cast<long long>(ChosenRecords(s.shape)),
                  result.audited.Wall(), result.audited.Cpu(),
                  Ratio(result.audited.Wall(), result.faprobe.Wall()), result.audited.Peak(),
                  static_cast<unsigned long long>(result.audited.Bytes()));
    }
    if (!result.reported.runs.empty()) {
      std::printf("| %s with --report | %lld | %.3f (%.3f) | - | %.2f x plain | %ld | - | %llu |\n",
                  s.name.c_str(), static_cast<long long>(ChosenRecords(s.shape)),
                  result.reported.Wall(), result.reported.Cpu(),
                  Ratio(result.reported.Wall(), result.faprobe.Wall()), result.reported.Peak(),
                  static_cast<unsigned long long>(result.reported.Bytes()));
    }
    if (!result.terminal.runs.empty()) {
      std::printf(
          "| %s on a terminal (in and out) | %lld | %.3f (%.3f) | - | %.2f x file | %ld | - | %llu "
          "|\n",
          s.name.c_str(), static_cast<long long>(ChosenRecords(s.shape)), result.terminal.Wall(),
          result.terminal.Cpu(), Ratio(result.terminal.Wall(), result.faprobe.Wall()),
          result.terminal.Peak(), static_cast<unsigned long long>(result.terminal.Bytes()));
      std::printf(
          "| %s on a terminal (output only) | %lld | %.3f (%.3f) | - | %.2f x file | %ld | - | "
          "%llu |\n",
          s.name.c_str(), static_cast<long long>(ChosenRecords(s.shape)),
          result.terminalOutput.Wall(), result.terminalOutput.Cpu(),
          Ratio(result.terminalOutput.Wall(), result.faprobe.Wall()), result.terminalOutput.Peak(),
          static_cast<unsigned long long>(result.terminalOutput.Bytes()));
    }
  }
}

void Target(const char* what, double value, double limit) {
  std::printf("  %-58s %7.2f  (target <= %.2f)  %s\n", what, value, limit,
              value <= limit ? "met" : "NOT MET");
}

void PrintTargets(const std::vector<Result>& results, const Options& options) {
  std::map<std::string, const Result*> byName;
  for (const Result& result : results) {
    if (!result.faprobe.runs.empty()) byName[result.scenario.name] = &result;
  }
  auto find = [&](const char* name) -> const Result* {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
  };
  const Result* r10k = find("10k");
  const Result* r100k = find("100k");
  const Result* r1m = find("1m");
  const Result* r1mOther = find("1m-other-case");
  const Result* tty = find("tty-100k");
  std::printf("\nTargets:\n");
  if (r1m != nullptr && !r1m->baseline.runs.empty()) {
    Target("1m same case: FAPROBE / baseline", Ratio(r1m->faprobe.Wall(), r1m->baseline.Wall()),
           1.3);
  }
  if (r1mOther != nullptr && !r1mOther->baseline.runs.empty()) {
    Target("1m other case: FAPROBE / other-case baseline",
           Ratio(r1mOther->faprobe.Wall(), r1mOther->baseline.Wall()), 1.2);
  }
  if (r1mOther != nullptr && r1m != nullptr && !r1m->baseline.runs.empty()) {
    std::printf("  %-58s %7.2f\n", "1m other case: FAPROBE / same-case baseline",
                Ratio(r1mOther->faprobe.Wall(), r1m->baseline.Wall()));
  }
  for (const Result* warm : {r100k, r1m, r1mOther}) {
    if (warm == nullptr || warm->serial.runs.empty()) continue;
    const std::string what = warm->scenario.name + ": lookahead on / off";
    Target(what.c_str(), Ratio(warm->faprobe.Wall(), warm->serial.Wall()), 1.05);
  }
  if (r100k != nullptr && !r100k->audited.runs.empty()) {
    Target("100k: with --audit / plain", Ratio(r100k->audited.Wall(), r100k->faprobe.Wall()), 1.25);
  }
  if (r100k != nullptr && !r100k->reported.runs.empty()) {
    Target("100k: with --report / plain", Ratio(r100k->reported.Wall(), r100k->faprobe.Wall()),
           1.15);
  }
  for (const char* name : {"cold-100k", "cold-100k-other-case"}) {
    const Result* cold = find(name);
    if (cold == nullptr) continue;
    // The serial cost: one wait of the delay for every record.
    const double serialCost = static_cast<double>(ChosenRecords(cold->scenario.shape)) *
                              static_cast<double>(options.coldDelayMicroseconds) / 1e6;
    const std::string what = std::string(name) + ": time / (records x delay)";
    Target(what.c_str(), Ratio(cold->faprobe.Wall(), serialCost), 0.05);
    if (!cold->serial.runs.empty()) {
      std::printf("  %-58s %7.2f\n",
                  (std::string(name) + ": without lookahead / (records x delay)").c_str(),
                  Ratio(cold->serial.Wall(), serialCost));
      std::printf("  %-58s %7.2f\n",
                  (std::string(name) + ": time / time without lookahead").c_str(),
                  Ratio(cold->faprobe.Wall(), cold->serial.Wall()));
    }
  }
  for (const Result& result : results) {
    const Scenario& scenario = result.scenario;
    if (scenario.fuse == 0 || scenario.hang || result.faprobe.runs.empty()) continue;
    const double serialCost = static_cast<double>(ChosenRecords(scenario.shape)) *
                              static_cast<double>(options.fuseDelayMicroseconds) / 1e6;
    double slowest = 0;
    for (const Measure& run : result.faprobe.runs) slowest = std::max(slowest, run.seconds);
    std::printf("  %-58s %7.3f\n", (scenario.name + ": median / (records x delay)").c_str(),
                Ratio(result.faprobe.Wall(), serialCost));
    Target((scenario.name + ": slowest of " + std::to_string(result.faprobe.runs.size()) +
            " / (records x delay)")
               .c_str(),
           Ratio(slowest, serialCost), 0.1);
    if (!result.serial.runs.empty()) {
      std::printf("  %-58s %7.3f\n",
                  (scenario.name + ": without lookahead / (records x delay)").c_str(),
                  Ratio(result.serial.Wall(), serialCost));
    }
  }
  for (const Result& result : results) {
    if (!result.scenario.hang || result.endAfterSignal.empty()) continue;
    const double on = *std::max_element(result.endAfterSignal.begin(), result.endAfterSignal.end());
    const double off =
        *std::max_element(result.endAfterSignalSerial.begin(), result.endAfterSignalSerial.end());
    std::printf("  %-58s %7.3f s\n",
                (result.scenario.name + ": ESC before the hung file, slowest run without lookahead")
                    .c_str(),
                off);
    // As fast as without the lookahead, give or take what a run may vary.
    Target((result.scenario.name + ": the same with the lookahead (s)").c_str(), on,
           1.2 * off + 0.1);
  }
  if (r1m != nullptr && r100k != nullptr) {
    Target("linearity: 1m time / 100k time", Ratio(r1m->faprobe.Wall(), r100k->faprobe.Wall()), 11);
  }
  if (r1m != nullptr && r10k != nullptr) {
    Target(
        "memory: 1m peak / 10k peak",
        Ratio(static_cast<double>(r1m->faprobe.Peak()), static_cast<double>(r10k->faprobe.Peak())),
        2);
  }
  if (tty != nullptr && !tty->terminal.runs.empty()) {
    Target("terminal: time on a drained terminal / redirected to a file",
           Ratio(tty->terminal.Wall(), tty->faprobe.Wall()), 1.5);
    Target("terminal: bytes to the terminal / redirected bytes",
           Ratio(static_cast<double>(tty->terminal.Bytes()),
                 static_cast<double>(tty->faprobe.Bytes())),
           2);
    Target("terminal, output only: time / redirected to a file",
           Ratio(tty->terminalOutput.Wall(), tty->faprobe.Wall()), 1.5);
    Target("terminal, output only: bytes / redirected bytes",
           Ratio(static_cast<double>(tty->terminalOutput.Bytes()),
                 static_cast<double>(tty->faprobe.Bytes())),
           2);
  }
}

constexpr const char* kUsage =
    "usage: faprobe_benchrun [--faprobe PATH] [--baseline PATH] [--launcher PATH]\n"
    "                        [--reps N] [--warmups N] [--work DIR]\n"
    "                        [--only NAME,NAME] [--smoke] [--keep]\n"
    "                        [--cold-library PATH] [--cold-delay-us N] [--cold-serial]\n"
    "  boards: 10k, 100k, 1m, 1m-other-case, tty-100k, cold-100k,\n"
    "          cold-100k-other-case (all by default)\n"
    "  cold boards run under the cold-storage model: the first touch of each\n"
    "  path waits the delay (1000 us by default); --cold-serial also times\n"
    "  them once without the lookahead (records x delay: 100 s at 100k)\n"
    "                        [--slow-mount PATH] [--fuse-delay-us N] [--fuse-cache-s S]\n"
    "                        [--fuse-plus auto|always|none] [--fuse-serial] [--hang-s S]\n"
    "  fuse-8k, fuse-8k-other-case, fuse-serial-8k, fuse-serial-8k-other-case:\n"
    "  8,000 records on the slow mount (a FUSE file system over the area\n"
    "  directories, mounted afresh for every run) whose lookups wait the delay\n"
    "  (1000 us); the kernel keeps entries and attributes for the cache time\n"
    "  (1 s); listings carry attributes as the kernel asks for them (auto), in\n"
    "  every part (always) or never (none); the serial boards have the kernel\n"
    "  take lookups in a directory one at a time; --fuse-serial also times them\n"
    "  once without the lookahead. fuse-hang, fuse-serial-hang: a file whose\n"
    "  lookup hangs (30 s), a signal before the scan reaches it, the time to\n"
    "  the end with the lookahead and without. Skipped where the slow mount\n"
    "  is not built or /dev/fuse is missing.\n"
    "                        [--counts] [--counts-areas SMALL,LARGE]\n"
    "  --counts: system calls per record by kind (strace -c -f) and user\n"
    "  instructions per record (valgrind --tool=cachegrind) of FAPROBE with its\n"
    "  lookahead off, --report, --audit and the floor, as the slope between a\n"
    "  board of SMALL and one of LARGE areas of 5,000 records (1,20: 5,000 and\n"
    "  100,000 records), same case and other case; then the wall-time ratios\n"
    "  of the large boards (--reps runs each) with the machine's load\n"
    "  --smoke: three small boards, one run each; fails when a run fails or a\n"
    "           database differs from what the rules make of it, never on a time\n";

[[noreturn]] void Usage() {
  std::fputs(kUsage, stderr);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (option == "--faprobe") {
      options.faprobe = value();
    } else if (option == "--baseline") {
      options.baseline = value();
    } else if (option == "--launcher") {
      options.launcher = value();
    } else if (option == "--cold-library") {
      options.coldLibrary = value();
    } else if (option == "--cold-delay-us") {
      options.coldDelayMicroseconds = std::max(0L, std::atol(value().c_str()));
    } else if (option == "--cold-serial") {
      options.coldSerial = true;
    } else if (option == "--slow-mount") {
      options.slowMount = value();
    } else if (option == "--fuse-delay-us") {
      options.fuseDelayMicroseconds = std::max(0L, std::atol(value().c_str()));
    } else if (option == "--fuse-cache-s") {
      options.fuseCacheSeconds = value();
    } else if (option == "--fuse-plus") {
      const std::string plus = value();
      if (plus != "auto" && plus != "always" && plus != "none") Usage();
      options.fusePlus = plus == "always" ? "--plus" : plus == "none" ? "--no-plus" : "";
    } else if (option == "--fuse-serial") {
      options.fuseSerial = true;
    } else if (option == "--hang-s") {
      options.hangSeconds = std::max(1.0, std::atof(value().c_str()));
    } else if (option == "--reps") {
      options.reps = std::max(1, std::atoi(value().c_str()));
    } else if (option == "--warmups") {
      options.warmups = std::max(0, std::atoi(value().c_str()));
    } else if (option == "--work") {
      options.work = value();
    } else if (option == "--only") {
      std::string list = value();
      for (size_t start = 0; start <= list.size();) {
        size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) options.only.push_back(list.substr(start, comma - start));
        start = comma + 1;
      }
    } else if (option == "--counts") {
      options.counts = true;
    } else if (option == "--counts-areas") {
      const std::string areas = value();
      const size_t comma = areas.find(',');
      if (comma == std::string::npos) Usage();
      options.countsSmallAreas = std::atoi(areas.substr(0, comma).c_str());
      options.countsLargeAreas = std::atoi(areas.substr(comma + 1).c_str());
      if (options.countsSmallAreas < 1 || options.countsLargeAreas <= options.countsSmallAreas) {
        Usage();
      }
    } else if (option == "--smoke") {
      options.smoke = true;
    } else if (option == "--keep") {
      options.keep = true;
    } else {
      Usage();
    }
  }
  if (options.smoke) {
    options.reps = 1;
    options.warmups = 0;
    options.coldDelayMicroseconds = 200;
    options.coldSerial = true;
  }
  return options;
}

int Main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  options.faprobe = std::filesystem::absolute(options.faprobe).string();
  options.baseline = std::filesystem::absolute(options.baseline).string();
  if (options.launcher.empty()) {
    options.launcher =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "faprobe_benchlaunch")
            .string();
  }
  options.launcher = std::filesystem::absolute(options.launcher).string();
  if (options.coldLibrary.empty()) {
    options.coldLibrary =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "faprobe_cold_storage.so")
            .string();
  }
  options.coldLibrary = std::filesystem::absolute(options.coldLibrary).string();
  if (options.slowMount.empty()) {
    options.slowMount =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "faprobe_slow_mount")
            .string();
  }
  options.slowMount = std::filesystem::absolute(options.slowMount).string();
  // The checker reads the files' times in the run's time zone.
  setenv("TZ", "UTC", 1);
  tzset();
  bool madeWork = options.work.empty();
  if (madeWork) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "faprobe-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    options.work = pattern;
  } else {
    std::filesystem::create_directories(options.work);
  }
  options.work = std::filesystem::absolute(options.work).string();
  if (options.counts) {
    CountsOptions counts;
    counts.faprobe = options.faprobe;
    counts.baseline = options.baseline;
    counts.launcher = options.launcher;
    counts.work = options.work;
    counts.smallAreas = options.countsSmallAreas;
    counts.largeAreas = options.countsLargeAreas;
    counts.wallReps = options.reps;
    const int status = RunCounts(counts);
    if (madeWork && !options.keep) std::filesystem::remove_all(options.work);
    return status;
  }

  std::vector<Scenario> scenarios = options.smoke ? SmokeScenarios() : FullScenarios();
  std::vector<Result> results;
  bool failed = false;
  if (!options.only.empty()) {
    std::erase_if(scenarios, [&](const Scenario& scenario) {
      return std::find(options.only.begin(), options.only.end(), scenario.name) ==
             options.only.end();
    });
  }
  // All boards first, then a pause: FAPROBE trusts what it has listed of a
  // directory only once the directory is a few seconds old, so a board
  // changed a moment ago costs more. The timed runs are of settled boards.
  for (const Scenario& scenario : scenarios) Generate(scenario, options);
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  for (const Scenario& scenario : scenarios) {
    results.push_back(RunScenario(scenario, options));
    failed = failed || results.back().failed;
  }
  if (madeWork && !options.keep) std::filesystem::remove_all(options.work);

  std::printf("\n%d run(s) per board, medians of wall time; peak = largest ru_maxrss.\n",
              options.reps);
  PrintTable(results);
  if (!options.smoke) PrintTargets(results, options);
  if (failed) std::printf("\nFAILED: a run failed or a database differs\n");
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace faprobe::bench

int main(int argc, char** argv) {
  try {
    return faprobe::bench::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "faprobe_benchrun: %s\n", error.what());
    return 1;
  }
}
