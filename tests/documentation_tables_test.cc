// The manual's and the README's tables, checked against the program: the
// long options that the usage text lists and the option reader takes,
// the exit codes that whole runs end with, and the files that runs change.
// A new option, exit code or file that the documents do not name (or one
// they still name that the program no longer has) fails here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/long_options.h"
#include "support/board_builder.h"
#include "support/fault_board.h"
#include "support/file_bytes.h"

namespace faprobe::test {
namespace {

const fs::path kSource = FAPROBE_SOURCE_DIR;

// The lines of `text` from the one that starts with `from` up to (not
// including) the next that starts with `to`.
std::string Section(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find("\n" + from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find("\n" + to, start + 1);
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

// The roff text with its escaped dashes plain.
std::string Plain(std::string text) {
  for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.replace(at, 2, "-");
  }
  return text;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

// Each item of a roff section: the line after each ".TP".
std::vector<std::string> ItemLines(const std::string& section) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while ((at = section.find(".TP\n", at)) != std::string::npos) {
    at += 4;
    items.push_back(section.substr(at, section.find('\n', at) - at));
  }
  return items;
}

const std::regex kLongOption(R"((--[a-z][a-z-]*=?))");

TEST(DocumentationTablesTest, TheLongOptionsOfTheUsageTheManualAndTheReadmeAreTheProgramsOwn) {
  // The program's: every option word that the usage lists, each taken by
  // the option reader (a value after those that end in "=").
  const std::string usage = Section(UsageText(), "Long options", "\n");
  const std::set<std::string> program = Matches(usage, kLongOption);
  ASSERT_GE(program.size(), 6u) << usage;
  // A value each option that takes one accepts.
  const std::map<std::string, std::string> values = {
      {"--wait-lock=", "5"}, {"--max-missing=", "50"}, {"--format=", "jsonl"}};
  for (const std::string& option : program) {
    const auto value = values.find(option);
    const std::string argument =
        option + (option.ends_with('=') ? (value != values.end() ? value->second : "x.csv") : "");
    const char* argv[] = {"faprobe", argument.c_str()};
    EXPECT_EQ(ExtractLongOptions(2, argv).refused, "") << option;
  }

  const std::string manual =
      Plain(Section(ReadFile(kSource / "doc/faprobe.1"), ".SH OPTIONS", ".SH "));
  std::set<std::string> manualOptions;
  for (const std::string& item : ItemLines(manual)) {
    const std::set<std::string> named = Matches(item, kLongOption);
    manualOptions.insert(named.begin(), named.end());
  }
  EXPECT_EQ(manualOptions, program) << "the manual's OPTIONS items";

  const std::string readme = Section(ReadFile(kSource / "README.md"), "### Long options", "### ");
  std::set<std::string> readmeOptions;
  for (const std::string& row : Matches(readme, std::regex(R"(\n(\| `--[^|]*)\|)"))) {
    const std::set<std::string> named = Matches(row, kLongOption);
    readmeOptions.insert(named.begin(), named.end());
  }
  EXPECT_EQ(readmeOptions, program) << "the README's table of long options";
}

// The exit codes as the documents write them: a signal's 128 + n as 128.
std::set<int> Codes(const std::vector<std::string>& lines) {
  std::set<int> codes;
  const std::regex number(R"((\d+))");
  for (const std::string& line : lines) {
    for (const std::string& text : Matches(line, number)) codes.insert(std::stoi(text));
  }
  return codes;
}

struct ExitCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::function<void(FaultBoard&)> change;  // of the board before the run
  std::vector<std::string> faults;          // for the fault shim
  int code;                                 // 128 for any signal
  bool locked = false;                      // another run holds the board's lock
};

TEST(DocumentationTablesTest, TheExitCodesOfTheManualAndTheReadmeAreThoseRunsEndWith) {
  const std::vector<ExitCase> cases = {
      {"a completed run", {}, "", [](FaultBoard&) {}, {}, 0},
      {"files missing, --strict", {"--strict"}, "", [](FaultBoard&) {}, {}, 1},
      {"no DBGROUP.CFG, --strict",
       {"--strict"},
       "",
       [](FaultBoard& board) { fs::remove(board.bbs / "DBGROUP.CFG"); },
       {},
       2},
      {"ESC, --strict", {"--strict"}, "\x1b", [](FaultBoard&) {}, {}, 3},
      {"an unknown long option", {"--bogus"}, "", [](FaultBoard&) {}, {}, 64},
      {"a report that cannot be made",
       {"--report=/nonexistent-directory/check.csv"},
       "",
       [](FaultBoard&) {},
       {},
       73},
      {"an error report",
       {},
       "",
       [](FaultBoard& board) {
         WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\NODATA"));
       },
       {},
       255},
      {"a signal", {}, "", [](FaultBoard&) {}, {"FAULT_SHIM_INTERRUPT_STAT=A.TXT"}, 128},
      {"another run on the board", {}, "", [](FaultBoard&) {}, {}, 75, true},
  };
  std::set<int> ran;
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 4, 2);
    c.change(board);
    const fs::path input = board.root.path / "input";
    WriteFile(input, c.input.empty() ? std::string(1000, 'x') : c.input);
    // The lock as another run holds it.
    const int other =
        c.locked ? open((board.bbs / "DBGROUP.CFG").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.locked) {
      ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    }
    const ProgramRun run =
        RunFaprobe(board.bbs, c.arguments, input, FaultEnvironment(board, c.faults));
    if (other >= 0) close(other);
    const int code = run.exitCode > 128 && run.exitCode < 255 ? 128 : run.exitCode;
    EXPECT_EQ(code, c.code) << run.errors;
    ran.insert(c.code);
  }

  const std::string manual =
      Section(ReadFile(kSource / "doc/faprobe.1"), ".SH EXIT STATUS", ".SH ");
  EXPECT_EQ(Codes(ItemLines(manual)), ran) << "the manual's EXIT STATUS items";
  const std::string readme = Section(ReadFile(kSource / "README.md"), "## Exit codes", "## ");
  std::vector<std::string> firstCells;
  for (const std::string& cell : Matches(readme, std::regex(R"(\n\| ([^|]*\d[^|]*) \|)"))) {
    firstCells.push_back(cell);
  }
  EXPECT_EQ(Codes(firstCells), ran) << "the README's exit-code tables";
}

// Every file under the board, by path, with its bytes.
std::map<fs::path, std::string> Files(const fs::path& root) {
  std::map<fs::path, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path()] = ReadFile(entry.path());
  }
  return files;
}

TEST(DocumentationTablesTest, TheFilesARunChangesAreThoseTheManualNames) {
  // The manual: the configuration files only read, the area databases
  // changed, and the outputs the options name.
  const std::string files =
      Section(ReadFile(kSource / "doc/faprobe.1"), ".SH FILES", ".SS File layouts");
  EXPECT_NE(files.find("In the current directory; only read"), std::string::npos) << files;
  EXPECT_NE(files.find("The area databases"), std::string::npos) << files;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool databasesWritten;
  };
  const std::vector<Case> cases = {
      {"a real run", {}, true},
      {"a real run with a report and an audit", {"--report=R.CSV", "--audit=A.CSV"}, true},
      {"a dry run", {"--dry-run", "--report=R.CSV"}, false},
      {"a read-only run", {"--read-only", "--audit=A.CSV"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 4, 2);
    fs::remove(SecondDatabase(board));  // a real run creates it empty
    const std::map<fs::path, std::string> before = Files(board.root.path);
    const ProgramRun run = RunFaprobe(board.bbs, c.arguments, "/dev/zero", BoardEnvironment(board));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::set<std::string> changed;
    for (const auto& [path, bytes] : Files(board.root.path)) {
      const auto was = before.find(path);
      if (was == before.end() || was->second != bytes) changed.insert(path.filename().string());
    }
    std::set<std::string> expected;
    for (const std::string& argument : c.arguments) {
      if (argument.find('=') != std::string::npos)
        expected.insert(argument.substr(argument.find('=') + 1));
    }
    if (c.databasesWritten) expected.insert({"MAIN.DAT", "SECOND.DAT"});
    EXPECT_EQ(changed, expected);
  }
}

}  // namespace
}  // namespace faprobe::test
