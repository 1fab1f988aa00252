# Fails unless a configure on a machine without GoogleTest builds the
# program, says on one line that the tests are off and what to install, and
# leaves a build in which ctest --no-tests=error fails (so that CI, which
# runs that, cannot pass on a configure that turned the tests off).
#
#   cmake -DSOURCE_DIR=<tree> -DBINARY_DIR=<scratch build> -DGENERATOR=<generator> \
#         -DMAKE_PROGRAM=<ninja> -DCXX=<compiler> -DWARNINGS_AS_ERRORS=<ON|OFF> \
#         -DVERSION=<version text> -P <this file>
#
# GoogleTest is hidden with CMAKE_DISABLE_FIND_PACKAGE_GTest, and only the
# program is built. The scratch build is kept between runs, so a run after
# the first rebuilds only what changed; its cache is removed first, so each
# configure is a first one.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR BINARY_DIR GENERATOR CXX VERSION)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} is not given")
  endif()
endforeach()

file(REMOVE "${BINARY_DIR}/CMakeCache.txt")
set(make_program)
if(MAKE_PROGRAM)
  set(make_program "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
          ${make_program} "-DCMAKE_CXX_COMPILER=${CXX}"
          "-DCMAKE_COMPILE_WARNING_AS_ERROR=${WARNINGS_AS_ERRORS}"
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure without GoogleTest failed (${status}):\n${out}${err}")
endif()

# One line, naming the state and the packages together. A semicolon would
# split a match into two list items; it counts as a comma here.
string(REPLACE ";" "," said "${out}${err}")
string(REGEX MATCHALL "[^\n]*the tests are off[^\n]*" lines "${said}")
list(LENGTH lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the configure said ${count} times that the tests are off, not once:\n"
                      "${out}${err}")
endif()
if(NOT lines MATCHES "^-- GoogleTest not found.*libgtest-dev libgmock-dev")
  message(FATAL_ERROR "the line '${lines}' does not say that GoogleTest is missing and "
                      "what to install")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target faprobe --parallel 4
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program did not build without GoogleTest (${status}):\n${out}${err}")
endif()
execute_process(COMMAND "${BINARY_DIR}/faprobe" --version
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "faprobe ${VERSION}\n")
  message(FATAL_ERROR "the program built without GoogleTest says '${out}${err}' (${status}) "
                      "to --version")
endif()

# The README's and CI's test command fails on this build: it has no test.
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${BINARY_DIR}" --no-tests=error
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "ctest --no-tests=error passes a build whose tests are off:\n${out}${err}")
endif()
message(STATUS "without GoogleTest: the program builds, one line says the tests are off, "
               "and ctest --no-tests=error fails")
