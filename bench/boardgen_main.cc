// faprobe_boardgen: writes a benchmark board, restores its area databases,
// or checks them after a run.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "board.h"
#include "board_check.h"

namespace {

// Turns the command line into a BoardShape and does one of three jobs with it: generate a board,
// write its databases again, or check them after a run. The shape is not read back from the board,
// so --restore and --check need the same shape options as the run that generated it. Exit status
// is 0 for success, 1 for differences or a failure, and 2 for wrong usage.
constexpr const char* kUsage =
    "usage: faprobe_boardgen ROOT [options]\n"
    "  --areas N           areas (default 2)\n"
    "  --records N         records per area (default 5000)\n"
    "  --files-per-dir N   files in each area directory, extra ones unnamed by records\n"
    "  --present F         share of records whose file is on disk (default 0.5)\n"
    "  --other-case F      share of present files named on disk in another case (default 0)\n"
    "  --size, --stamp     the run uses /S, /D\n"
    "  --ids-on-command-line  no file-area group in DBGROUP.CFG; ids go in parentheses\n"
    "  --seed N            (default 1)\n"
    "  --restore           only write the area databases again as generated\n"
    "  --check             compare the area databases with what the rules make of them\n"
    "  --exact-case        with --check: only names spelt as in the record are found\n";

// Does not return, which lets the value lambda in main end without a result on that path.
[[noreturn]] void Usage() {
  std::fputs(kUsage, stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace faprobe::bench;
  // The root has to come first; an option in its place gets the usage text.
  if (argc < 2 || argv[1][0] == '-') Usage();
  std::string root = argv[1];
  BoardShape shape;
  bool restore = false;
  bool check = false;
  bool exactCase = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view option = argv[i];
    // Moves i on to the option's value, so the loop does not take that value for an option. An
    // option at the end of the line without its value ends in Usage.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (option == "--areas") {
      // atoi gives 0 for text that is not a number, and GenerateBoard and RestoreAreaDatabases
      // refuse 0 areas.
      shape.areas = std::atoi(value());
    } else if (option == "--records") {
      shape.recordsPerArea = std::atoi(value());
    } else if (option == "--files-per-dir") {
      shape.filesPerDirectory = std::atoi(value());
    } else if (option == "--present") {
      shape.presentShare = std::atof(value());
    } else if (option == "--other-case") {
      shape.otherCaseShare = std::atof(value());
    } else if (option == "--size") {
      shape.showSize = true;
    } else if (option == "--stamp") {
      shape.stampDate = true;
    } else if (option == "--ids-on-command-line") {
      shape.areasOnCommandLine = true;
    } else if (option == "--seed") {
      shape.seed = std::strtoull(value(), nullptr, 10);
    } else if (option == "--restore") {
      restore = true;
    } else if (option == "--check") {
      check = true;
    } else if (option == "--exact-case") {
      exactCase = true;
    } else {
      Usage();
    }
  }
  try {
    // Tested first, so --check wins when --restore is given as well, and nothing is written.
    if (check) {
      // The flag is turned round: without --exact-case, files named in another letter case count
      // as found.
      BoardCheck result = CheckAreaDatabases(shape, root, !exactCase);
      for (const std::string& line : result.report) std::printf("%s\n", line.c_str());
      std::printf("%ld differences\n", result.differences);
      // Lets a script tell from the status alone whether the run left the right bytes.
      return result.differences == 0 ? 0 : 1;
    }
    if (restore) {
      RestoreAreaDatabases(shape, root);
      return 0;
    }
    GenerateBoard(shape, root);
    std::printf("board: %s, %lld records\nrun:   FAPROBE=build/faprobe %s/run.sh\n", root.c_str(),
                static_cast<long long>(ChosenRecords(shape)), root.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "faprobe_boardgen: %s\n", error.what());
    return 1;
  }
}
