# The benchmark's part of the Windows build: the Win32 floor that
# bench/win-counts.sh runs under wine beside faprobe.exe. Plain Win32, with
# the tests' record layout; nothing of the program's own.
add_executable(faprobe_win_floor ${CMAKE_CURRENT_LIST_DIR}/win_floor_main.cc)
target_include_directories(faprobe_win_floor PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(faprobe_win_floor PRIVATE ${FAPROBE_WARNINGS})
set_target_properties(faprobe_win_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
