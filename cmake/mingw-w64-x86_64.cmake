# Cross-builds the native 64-bit Windows program with Debian's mingw-w64
# (the compiler with POSIX threads, for std::thread); cmake/windows.cmake
# runs what it builds under wine:
#   cmake -S . -B build-win64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FAPROBE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FAPROBE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FAPROBE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FAPROBE_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${FAPROBE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One .exe that needs no DLL of the compiler's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
