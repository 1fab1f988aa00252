// The table of tests/support/option_word_cases.txt: spellings of an option
// that a run must refuse and DOS text that it must not, shared by the unit
// test of the word check (on every host) and the whole runs of the program
// (on Linux here, under wine through tests/windows/same_output_test.sh).
#pragma once

#include <string>
#include <vector>

namespace faprobe::test {

struct OptionWordCase {
  std::string refused;  // the word refused; empty for DOS text
  std::vector<std::string> arguments;
  std::string line;  // the line of the table, as written there, for messages
};

// Every case of the table; throws std::runtime_error when it cannot be read
// or a line is not of its form.
std::vector<OptionWordCase> OptionWordCases();

}  // namespace faprobe::test
