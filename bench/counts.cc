/*
 * Measures what one more record costs FAPROBE and a baseline program (the floor), in system calls
 * and user instructions. Each program runs on a small and a large board, and the difference in
 * counts is divided by the difference in records, so costs that don't grow with the board cancel
 * out. RunCounts generates the boards, has CountBoard run the programs under strace and
 * cachegrind, and prints tables and targets from the slopes. Timed runs on the large boards come
 * last. Runs go through RunOnce, which first restores the area databases, so the order of restore,
 * run and check matters.
 */
#include "counts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "board_check.h"
#include "process_run.h"

namespace faprobe::bench {
namespace {

// The same for both sizes of board, so the number of areas alone sets the size: 4 areas give a
// board named for 20,000 records.
constexpr int kRecordsPerArea = 5000;
// FAPROBE trusts what it has listed of a directory only once the directory
// is a few seconds old; the counted runs are of settled boards.
constexpr int kSettleSeconds = 4;
// Two counts a record apart by less than this are equal: a call made once
// per area (an open, a flush) comes to 0.0002 a record over 5,000 records.
constexpr double kSameCount = 0.01;

// What is counted on each board.
enum Who : size_t { kPlain, kReport, kAudit, kFloor, kWhoCount };

// The counts of one run: system calls by kind, and user instructions.
struct Count {
  // Keyed by the call's name as strace prints it. Holds whole-run totals in Board::counts and
  // calls per record in Case::slope, hence double.
  std::map<std::string, double> calls;
  double instructions = 0;
};

// A board on disk and what was counted on it. `root` is the board's directory; outputs of the runs
// take `root` plus a suffix, so they lie beside the directory and not in it. `counts` is indexed
// by Who and stays empty until CountBoard fills it.
struct Board {
  std::string name;
  BoardShape shape;
  std::string root;
  std::array<Count, kWhoCount> counts;
};

// The two boards of one letter case, and what their slopes give.
struct Case {
  const char* name;  // "same case", "other case"
  Board small;
  Board large;
  std::array<Count, kWhoCount> slope;
  // Wall-time medians on the large board: FAPROBE as a user runs it, with
  // its lookahead off, and the floor.
  double wallDefault = 0;
  // Only FAPROBE_LOOKAHEAD=0 sets these runs apart from those of wallDefault; the program and its
  // arguments are the same.
  double wallSerial = 0;
  double wallFloor = 0;
};

// A name with a slash is returned unchecked, so a wrong one shows only when a run fails. A bare
// name is tried in the PATH's folders in order and the first executable match wins. RunCounts
// calls this before it generates a board, so a missing tool stops the mode early.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(name + " is not on the PATH; the counts mode needs it");
}

// Only describes a board; GenerateBoard writes it. Kind "same" with 4 areas gives
// "counts-same-20000". Since the size is in the name, the small and the large board of a case get
// different directories as long as their areas differ.
Board MakeBoard(const std::string& work, const char* kind, int areas, double otherCase) {
  Board board;
  board.name = std::string("counts-") + kind + "-" + std::to_string(areas * kRecordsPerArea);
  board.shape.areas = areas;
  board.shape.recordsPerArea = kRecordsPerArea;
  board.shape.presentShare = 0.5;
  board.shape.otherCaseShare = otherCase;
  board.root = work + "/" + board.name;
  return board;
}

// The command line for one column of the counts. The floor is told the root and the area ids as
// arguments, and needs --other-case when the board has records of the other case. FAPROBE's line
// carries no root: RunOnce hands that to Run separately.
std::vector<std::string> Program(const CountsOptions& options, const Board& board, Who who) {
  if (who == kFloor) {
    std::vector<std::string> floor{options.baseline, board.root, AreaIds(board.shape)};
    if (board.shape.otherCaseShare > 0) floor.emplace_back("--other-case");
    return floor;
  }
  std::vector<std::string> faprobe{options.faprobe};
  const std::string command = CommandText(board.shape);
  // An empty command is left out, since pushing it would pass FAPROBE an empty argument.
  if (!command.empty()) faprobe.push_back(command);
  if (who == kReport) faprobe.push_back("--report=" + board.root + ".report.csv");
  if (who == kAudit) faprobe.push_back("--audit=" + board.root + ".audit.csv");
  return faprobe;
}

// The program goes last because strace and valgrind take their own options first and treat what
// follows as the command to run.
std::vector<std::string> Wrapped(std::vector<std::string> wrapper,
                                 const std::vector<std::string>& program) {
  wrapper.insert(wrapper.end(), program.begin(), program.end());
  return wrapper;
}

// The calls column of `strace -c` by the name of each call.
std::map<std::string, double> ReadStraceSummary(const std::string& path) {
  std::ifstream file(path);
  std::map<std::string, double> calls;
  // strace draws one dashed line under the headings and another above the totals. Only lines read
  // while the count is 1 are rows of calls; the headings come at 0 and the total at 2.
  int rules = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("------")) {
      ++rules;
      continue;
    }
    if (rules != 1) continue;
    std::istringstream words(line);
    std::vector<std::string> fields;
    // The errors column is blank for a call that never failed, so a row has five words or six. The
    // calls are the fourth word either way, but the name must be taken from the end: "20.00
    // 0.000100 2 50 3 openat" gives 50 for openat, with or without the 3.
    for (std::string word; words >> word;) fields.push_back(word);
    // % time, seconds, usecs/call, calls, [errors,] name
    if (fields.size() >= 5) calls[fields.back()] += std::atof(fields[3].c_str());
  }
  if (calls.empty()) throw std::runtime_error("no system call summary in " + path);
  return calls;
}

// The instructions that cachegrind counted ("summary: N").
double ReadCachegrindSummary(const std::string& path) {
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    // "summary:" is 8 characters long and atof skips the blank after it, so "summary: 1200" gives
    // 1200. With the cache simulation off, the instruction count is the only figure on the line.
    if (line.starts_with("summary:")) return std::atof(line.c_str() + 8);
  }
  throw std::runtime_error("no instruction summary in " + path);
}

// The sync comes after the restore so that the pages it wrote are flushed before the run starts,
// rather than during it.
void Restore(const Board& board) {
  RestoreAreaDatabases(board.shape, board.root);
  sync();
}

// One run; false (with a line saying so) when it failed.
bool RunOnce(const CountsOptions& options, const Board& board,
             const std::vector<std::string>& program, const Settings& settings, Measure& measure) {
  Restore(board);
  measure = Run(options.launcher, program, board.root, board.root + ".out", Output::kFile, settings,
                board.root + ".stderr");
  // The exit status means something only after a normal exit, so WIFEXITED is tested first; a
  // program killed by a signal counts as failed. `measure` is filled in either case.
  if (WIFEXITED(measure.status) && WEXITSTATUS(measure.status) == 0) return true;
  std::printf("  %s: %s failed: %s (its errors are in %s.stderr)\n", board.name.c_str(),
              program.front().c_str(), Describe(measure.status).c_str(), board.root.c_str());
  return false;
}

// Used for the warm-up and counted runs, the floor's included, and for one of the three timed
// series.
const Settings kSerial{"FAPROBE_LOOKAHEAD=0"};

// Counts every program once under strace and once under cachegrind, after
// one untimed run of FAPROBE and of the floor that warms the kernel's
// caches. FAPROBE's records are checked after its plain counted run.
bool CountBoard(const CountsOptions& options, Board& board) {
  Measure measure;
  bool ok = RunOnce(options, board, Program(options, board, kPlain), kSerial, measure) &&
            RunOnce(options, board, Program(options, board, kFloor), kSerial, measure);
  for (size_t who = 0; ok && who < kWhoCount; ++who) {
    const std::vector<std::string> program = Program(options, board, static_cast<Who>(who));
    const std::string straceOut = board.root + ".strace";
    const std::string cachegrindOut = board.root + ".cachegrind";
    // With -f the calls of threads and child processes are counted too, and -o keeps the summary
    // out of the program's own stderr. The two tools run separately, each on freshly restored
    // databases, so neither disturbs the other's count.
    ok = RunOnce(options, board, Wrapped({options.strace, "-f", "-c", "-o", straceOut}, program),
                 kSerial, measure) &&
         RunOnce(options, board,
                 Wrapped({options.valgrind, "-q", "--tool=cachegrind", "--cache-sim=no",
                          "--cachegrind-out-file=" + cachegrindOut},
                         program),
                 kSerial, measure);
    // Leaves before the summaries are read: after a failed run they may be absent or incomplete.
    if (!ok) break;
    board.counts[who].calls = ReadStraceSummary(straceOut);
    // A total row kept among the kinds would make Total count every call twice.
    board.counts[who].calls.erase("total");
    board.counts[who].instructions = ReadCachegrindSummary(cachegrindOut);
    if (who == kPlain) {
      // This must come before the next RunOnce, whose restore would replace the databases. What is
      // checked is the result of the cachegrind run, because the strace run's databases were
      // already restored over.
      const BoardCheck check = CheckAreaDatabases(board.shape, board.root, true);
      for (const std::string& line : check.report) std::printf("    %s\n", line.c_str());
      if (check.differences != 0) {
        std::printf("  %s: %ld records differ from what the rules make of them\n",
                    board.name.c_str(), check.differences);
        ok = false;
      }
    }
  }
  std::printf("  %s counted%s\n", board.name.c_str(), ok ? "" : " (FAILED)");
  std::fflush(stdout);
  return ok;
}

// Growth per extra record. With 20,100 calls at 10,000 records and 40,100 at 20,000, the slope is
// 20,000 / 10,000 = 2; the 100 calls made once per run drop out. `records` is the difference
// between the boards and must not be zero.
Count Slope(const Count& small, const Count& large, double records) {
  Count slope;
  // The union of both boards' kinds: one seen on a single board counts as 0 on the other, so a
  // slope can also be negative.
  std::set<std::string> kinds;
  for (const auto& [kind, calls] : small.calls) kinds.insert(kind);
  for (const auto& [kind, calls] : large.calls) kinds.insert(kind);
  for (const std::string& kind : kinds) {
    auto at = [&](const Count& count) {
      auto it = count.calls.find(kind);
      return it == count.calls.end() ? 0.0 : it->second;
    };
    slope.calls[kind] = (at(large) - at(small)) / records;
  }
  slope.instructions = (large.instructions - small.instructions) / records;
  return slope;
}

double Total(const Count& count) {
  double total = 0;
  for (const auto& [kind, calls] : count.calls) total += calls;
  return total;
}

// Takes a copy because it sorts. An even count averages the two middle values: 1, 2, 4, 9 gives 3.
// There must be at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Wall-time medians on the large board, the programs taking turns.
bool TimeLargeBoard(const CountsOptions& options, Case& letterCase) {
  const Board& board = letterCase.large;
  std::vector<double> plain;
  std::vector<double> serial;
  std::vector<double> floor;
  Measure measure;
  // One run of each program per round spreads a drift in the machine's load over all three series.
  // A failed run returns at once and leaves the medians unset.
  for (int rep = 0; rep < options.wallReps; ++rep) {
    if (!RunOnce(options, board, Program(options, board, kPlain), {}, measure)) return false;
    plain.push_back(measure.seconds);
    if (!RunOnce(options, board, Program(options, board, kPlain), kSerial, measure)) return false;
    serial.push_back(measure.seconds);
    if (!RunOnce(options, board, Program(options, board, kFloor), {}, measure)) return false;
    floor.push_back(measure.seconds);
  }
  letterCase.wallDefault = Median(plain);
  letterCase.wallSerial = Median(serial);
  letterCase.wallFloor = Median(floor);
  return true;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string text;
  std::getline(file, text);
  return text.empty() ? "(no /proc/loadavg)" : text;
}

// Gives 0 when there is nothing to divide by, which includes a negative slope, so the tables never
// print inf or nan.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// The kinds of call that any of the columns makes at least once in a
// hundred records, the most frequent first.
std::vector<std::string> FrequentKinds(const std::vector<const Count*>& columns) {
  std::map<std::string, double> most;
  for (const Count* column : columns) {
    // The highest value in any column decides, so a kind that is frequent in one column gets a row
    // in all of them.
    for (const auto& [kind, calls] : column->calls) most[kind] = std::max(most[kind], calls);
  }
  std::vector<std::string> kinds;
  for (const auto& [kind, calls] : most) {
    if (calls >= kSameCount) kinds.push_back(kind);
  }
  // Kinds arrive in the map's alphabetical order, and the stable sort keeps that order among
  // equals.
  std::stable_sort(kinds.begin(), kinds.end(),
                   [&](const std::string& a, const std::string& b) { return most[a] > most[b]; });
  return kinds;
}

// The total covers rare kinds as well, so the rows listed under it can add up to less.
void PrintRows(const std::vector<const Count*>& columns) {
  std::printf("| system calls |");
  for (const Count* column : columns) std::printf(" %.2f |", Total(*column));
  std::printf("\n");
  for (const std::string& kind : FrequentKinds(columns)) {
    std::printf("| - %s |", kind.c_str());
    for (const Count* column : columns) {
      auto it = column->calls.find(kind);
      std::printf(" %.2f |", it == column->calls.end() ? 0.0 : it->second);
    }
    std::printf("\n");
  }
  std::printf("| user instructions |");
  for (const Count* column : columns) std::printf(" %.0f |", column->instructions);
  std::printf("\n");
}

void PrintTables(const std::array<Case, 2>& cases, const CountsOptions& options) {
  // Relies on RunCounts putting the same case first and the other case second. The columns passed
  // to PrintRows must also follow the order of the printed headings.
  const Case& same = cases[0];
  const Case& other = cases[1];
  std::printf(
      "\nCounts per record: the slope between %d and %d records, warm boards, "
      "FAPROBE with its lookahead off\n\n",
      options.smallAreas * kRecordsPerArea, options.largeAreas * kRecordsPerArea);
  std::printf(
      "| per record | FAPROBE same case | floor same case | FAPROBE other case | "
      "sound folded floor |\n|---|---|---|---|---|\n");
  PrintRows({&same.slope[kPlain], &same.slope[kFloor], &other.slope[kPlain], &other.slope[kFloor]});
  std::printf("| instructions / floor's | %.2f | - | %.2f | - |\n",
              Ratio(same.slope[kPlain].instructions, same.slope[kFloor].instructions),
              Ratio(other.slope[kPlain].instructions, other.slope[kFloor].instructions));

  std::printf(
      "\n| per record | same case | --report | --audit | other case | --report | "
      "--audit |\n|---|---|---|---|---|---|---|\n");
  PrintRows({&same.slope[kPlain], &same.slope[kReport], &same.slope[kAudit], &other.slope[kPlain],
             &other.slope[kReport], &other.slope[kAudit]});
  std::printf("| instructions / plain run's | 1 | %.2f | %.2f | 1 | %.2f | %.2f |\n",
              Ratio(same.slope[kReport].instructions, same.slope[kPlain].instructions),
              Ratio(same.slope[kAudit].instructions, same.slope[kPlain].instructions),
              Ratio(other.slope[kReport].instructions, other.slope[kPlain].instructions),
              Ratio(other.slope[kAudit].instructions, other.slope[kPlain].instructions));
}

// Only prints the verdict; a missed target does not change what RunCounts returns.
void Target(const std::string& what, double value, double limit) {
  std::printf("  %-66s %8.2f  (target <= %.2f)  %s\n", what.c_str(), value, limit,
              value <= limit ? "met" : "NOT MET");
}

void PrintTargets(const std::array<Case, 2>& cases) {
  std::printf("\nTargets (by counts; system calls within %.2f a record count as equal):\n",
              kSameCount);
  for (const Case& c : cases) {
    const std::string name = c.name;
    const double plainCalls = Total(c.slope[kPlain]);
    // The tolerance is added to the limit: if the floor makes 8.00 calls a record, FAPROBE may
    // make up to 8.01.
    Target(name + ": system calls per record, FAPROBE against the floor's", plainCalls,
           Total(c.slope[kFloor]) + kSameCount);
    Target(name + ": user instructions per record / the floor's",
           Ratio(c.slope[kPlain].instructions, c.slope[kFloor].instructions), 2.0);
    for (Who who : {kReport, kAudit}) {
      const std::string option = who == kReport ? "--report" : "--audit";
      // The report's and the audit's rows go out in blocks: a write per
      // 64 KiB, which the tolerance covers.
      Target(name + ": " + option + ": system calls per record beyond the plain run's",
             Total(c.slope[who]) - plainCalls, kSameCount);
      Target(name + ": " + option + ": user instructions / the plain run's",
             Ratio(c.slope[who].instructions, c.slope[kPlain].instructions), 1.3);
    }
  }
}

void PrintWall(const std::array<Case, 2>& cases, int reps, const std::string& loadBefore,
               const std::string& loadAfter) {
  std::printf(
      "\nWall time on the large boards, a secondary figure (medians of %d runs taking "
      "turns; seconds move by a third between runs on a shared virtual machine):\n\n",
      reps);
  std::printf(
      "| board | FAPROBE s | FAPROBE lookahead off s | floor s | ratio | ratio, lookahead "
      "off |\n|---|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    std::printf("| %s | %.3f | %.3f | %.3f | %.2f | %.2f |\n", c.large.name.c_str(), c.wallDefault,
                c.wallSerial, c.wallFloor, Ratio(c.wallDefault, c.wallFloor),
                Ratio(c.wallSerial, c.wallFloor));
  }
  std::printf("\nload average (/proc/loadavg) before the timed runs: %s\n", loadBefore.c_str());
  std::printf("load average (/proc/loadavg) after them:           %s\n", loadAfter.c_str());
}

}  // namespace

// Returns 0 when the runs succeeded and the databases matched, and 1 otherwise. A missing tool,
// board sizes in the wrong order or an unreadable summary throws instead.
int RunCounts(const CountsOptions& given) {
  CountsOptions options = given;
  options.strace = FindOnPath(options.strace.empty() ? "strace" : options.strace);
  options.valgrind = FindOnPath(options.valgrind.empty() ? "valgrind" : options.valgrind);
  if (options.smallAreas < 1 || options.largeAreas <= options.smallAreas) {
    throw std::runtime_error("the large board needs more areas than the small one");
  }
  std::array<Case, 2> cases{
      Case{"same case",
           MakeBoard(options.work, "same", options.smallAreas, 0),
           MakeBoard(options.work, "same", options.largeAreas, 0),
           {}},
      Case{"other case",
           MakeBoard(options.work, "other", options.smallAreas, 1.0),
           MakeBoard(options.work, "other", options.largeAreas, 1.0),
           {}},
  };
  for (Case& c : cases) {
    for (Board* board : {&c.small, &c.large}) {
      // Clears what an earlier run with the same sizes left, so the board holds only what is
      // generated now.
      std::filesystem::remove_all(board->root);
      GenerateBoard(board->shape, board->root);
      std::printf("%s: %lld records generated under %s\n", board->name.c_str(),
                  static_cast<long long>(ChosenRecords(board->shape)), board->root.c_str());
    }
  }
  std::fflush(stdout);
  // One wait after the last board is enough, since the others are older by then.
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  bool ok = true;
  for (Case& c : cases) {
    // After the first failure the remaining boards are skipped, and no slope is computed from
    // incomplete counts.
    ok = ok && CountBoard(options, c.small) && CountBoard(options, c.large);
    const double records =
        static_cast<double>(ChosenRecords(c.large.shape) - ChosenRecords(c.small.shape));
    for (size_t who = 0; ok && who < kWhoCount; ++who) {
      c.slope[who] = Slope(c.small.counts[who], c.large.counts[who], records);
    }
  }
  if (!ok) {
    std::printf("\nFAILED: a run failed or a database differs\n");
    return 1;
  }
  PrintTables(cases, options);
  PrintTargets(cases);
  // Read right before and right after the timed runs, to show how busy the machine was around
  // them.
  const std::string loadBefore = LoadAverage();
  for (Case& c : cases) ok = ok && TimeLargeBoard(options, c);
  const std::string loadAfter = LoadAverage();
  if (ok) PrintWall(cases, options.wallReps, loadBefore, loadAfter);
  if (!ok) std::printf("\nFAILED: a timed run failed\n");
  return ok ? 0 : 1;
}

}  // namespace faprobe::bench
