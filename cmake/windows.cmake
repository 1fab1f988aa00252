# The native Windows build, cross-built with cmake/mingw-w64-x86_64.cmake:
# the program's libraries, the tests that run there, their runs under wine
# through ctest, and the zip.

# Every program of the build runs under wine in a prefix of the build's own.
find_program(FAPROBE_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_SOURCE_DIR}/cmake/wine_run.sh
    ${CMAKE_BINARY_DIR}/wine-prefix ${FAPROBE_WINE})

# The program, faprobe.exe, one file that needs no DLL beside it.
function(faprobe_windows_program)
  add_executable(faprobe ${CMAKE_SOURCE_DIR}/src/main.cc)
  target_link_libraries(faprobe PRIVATE faprobe_core)
  target_compile_options(faprobe PRIVATE ${FAPROBE_WARNINGS})
  set_target_properties(faprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

function(faprobe_windows_tests)
  # GoogleTest from Debian's source package, built by the cross compiler.
  set(FAPROBE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${FAPROBE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Every unit test of src/ but those that test by POSIX means; the whole
  # runs of tests/ start the program by fork and exec, preload a fault
  # library or drive a pseudo-terminal or tmux, and have their Windows
  # counterpart in the whole runs below.
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*_test.cc)
  set(posix_only
    # a pseudo-terminal, termios and signals to the process
    console/console_terminal_test.cc console/terminal_io_test.cc
    # pipes and descriptors by POSIX calls, fork and signals
    console/program_end_test.cc console/redirected_output_test.cc
    records/record_file_test.cc
    # FIFOs, permission bits, the root user and file times set by utimensat
    dos/directory_listing_test.cc dos/dos_path_test.cc dos/find_file_test.cc
    dos/path_facts_test.cc
    # the signal masks of threads, and resource limits
    lookahead/lookahead_pool_test.cc lookahead/lookahead_test.cc
    # TZ set by setenv
    outputs/scan_report_test.cc
    # the host calls of a host that does not fold letter case, one by one
    lookahead/lookup_warmer_test.cc)
  list(TRANSFORM posix_only PREPEND ${CMAKE_SOURCE_DIR}/src/)
  list(REMOVE_ITEM tests ${posix_only})
  # The tests of the POSIX and Linux back ends run in the Linux build alone.
  list(FILTER tests EXCLUDE REGEX "_(posix|linux)_test\\.cc$")
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cc)
  set(posix_support area_board.cc board_builder.cc fault_board.cc host_fifo.cc process_wait.cc pty_run.cc
                    tmux_pane.cc)
  list(TRANSFORM posix_support PREPEND ${CMAKE_SOURCE_DIR}/tests/support/)
  list(REMOVE_ITEM support ${posix_support})
  add_executable(faprobe_tests ${tests} ${support})
  target_include_directories(faprobe_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(faprobe_tests PRIVATE faprobe_core GTest::gtest GTest::gtest_main)
  target_compile_options(faprobe_tests PRIVATE ${FAPROBE_WARNINGS})
  target_compile_definitions(faprobe_tests PRIVATE FAPROBE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(faprobe_tests DISCOVERY_TIMEOUT 120)
endfunction()

# A program that crashes fails its test under wine: the check would pass
# if wine let a crash end with status 0.
function(faprobe_windows_crash_check)
  add_executable(faprobe_crash_check ${CMAKE_SOURCE_DIR}/tests/windows/crash_check.cc)
  add_test(NAME windows_crash_fails COMMAND faprobe_crash_check)
  set_tests_properties(windows_crash_fails PROPERTIES WILL_FAIL ON)
endfunction()

# Whole runs of faprobe.exe under wine: the sample board's run, and, given
# the Linux build's program (FAPROBE_LINUX_PROGRAM), the same runs of both
# on copies of the sample board, which must match byte for byte. The script
# faprobe-wine.sh beside the program runs it under the build's wine prefix.
set(FAPROBE_LINUX_PROGRAM "" CACHE FILEPATH
    "The Linux build's faprobe, for the comparison of whole runs")
function(faprobe_windows_run_tests)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/faprobe-wine.sh CONTENT
       "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:faprobe>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  add_test(NAME sample_run_test COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sample_run_test.sh
                                        ${CMAKE_BINARY_DIR}/faprobe-wine.sh windows)
  # The zip's manual page as this build rendered it: no word broken at a
  # line end, Windows' own ways and nothing that only Linux has.
  add_test(NAME windows_manual_page
           COMMAND bash ${CMAKE_SOURCE_DIR}/doc/windows_page_test.sh ${FAPROBE_GROFF}
                   ${CMAKE_SOURCE_DIR}/doc/faprobe.1 ${FAPROBE_WINDOWS_MANUAL})
  # Ctrl+C (a SIGINT that wine hands to the console's control handler) at
  # the area prompt on redirected input.
  add_test(NAME windows_prompt_interrupt
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/prompt_interrupt_test.sh
                   ${CMAKE_BINARY_DIR}/faprobe-wine.sh)
  # --no-input: standard input never read, no area source ended with 64,
  # and the end of input at a key poll naming --no-input and no /dev/zero.
  add_test(NAME windows_no_input
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/no_input_test.sh
                   ${CMAKE_BINARY_DIR}/faprobe-wine.sh)
  # Two runs on one board: the board's lock turns the second away.
  add_test(NAME windows_board_lock COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/board_lock_test.sh
                                           ${CMAKE_BINARY_DIR}/faprobe-wine.sh)
  if(FAPROBE_LINUX_PROGRAM)
    add_test(NAME windows_runs_match_linux
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/same_output_test.sh
                     ${FAPROBE_LINUX_PROGRAM} ${CMAKE_BINARY_DIR}/faprobe-wine.sh)
    # The prefix's drive C: is made by the first program run in it.
    set_tests_properties(windows_runs_match_linux PROPERTIES
      ENVIRONMENT FAPROBE_WINDOWS_DRIVE_C=${CMAKE_BINARY_DIR}/wine-prefix/drive_c)
  else()
    message(STATUS "No FAPROBE_LINUX_PROGRAM: whole runs are not compared with the Linux build's")
  endif()
endfunction()

# The zip, faprobe-<version>-win64.zip with `cpack -G ZIP`: faprobe.exe, the
# README, the licence and the manual page for Windows as plain text
# (doc/windows_page.sh), in a folder of the same name.
set(FAPROBE_WINDOWS_MANUAL ${CMAKE_BINARY_DIR}/doc/faprobe.txt)
function(faprobe_windows_package)
  find_program(FAPROBE_GROFF groff REQUIRED)
  set(manual ${FAPROBE_WINDOWS_MANUAL})
  add_custom_command(
    OUTPUT ${manual}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND bash ${CMAKE_SOURCE_DIR}/doc/windows_page.sh ${FAPROBE_GROFF}
            ${CMAKE_SOURCE_DIR}/doc/faprobe.1 ${manual}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/faprobe.1 ${CMAKE_SOURCE_DIR}/doc/windows_page.sh
    COMMENT "Rendering the manual page for Windows as text"
    VERBATIM)
  add_custom_target(faprobe_manual_text ALL DEPENDS ${manual})
  install(TARGETS faprobe RUNTIME DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${manual} DESTINATION .)
  set(CPACK_PACKAGE_NAME faprobe)
  set(CPACK_PACKAGE_VERSION ${FAPROBE_VERSION_TEXT})
  set(CPACK_PACKAGE_VENDOR "the FAPROBE developers")
  set(CPACK_PACKAGE_FILE_NAME faprobe-${FAPROBE_VERSION_TEXT}-win64)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endfunction()
