// The sanitizer settings of the tests' own process (ASAN_OPTIONS,
// UBSAN_OPTIONS, TSAN_OPTIONS), passed on to the programs the tests start
// with an environment of their own, so that a sanitized program's report
// keeps its stack trace and its abort_on_error.
#pragma once

#include <string>
#include <vector>

namespace faprobe::test {

// `environment` with each setting the tests' process has: added when the
// environment has none, else put ahead of the environment's own value
// (NAME=inherited:own), so that the test's own options win where both name
// the same option.
std::vector<std::string> WithSanitizerSettings(std::vector<std::string> environment);

}  // namespace faprobe::test
