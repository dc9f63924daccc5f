# Cross-compiling the engine for 64-bit Windows with Debian's MinGW-w64 (gcc-mingw-w64-x86-64-posix,
# g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTOVRIN_BUILD_TESTS=OFF
#
# The POSIX-threads flavour of the compiler, because the search threads are std::thread and the
# Win32-threads flavour of this GCC has no std::thread. The program is linked statically (the
# C++ runtime, winpthreads and all), so tovrin.exe runs without any DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVRIN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVRIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVRIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVRIN_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW tree only: the build machine's own (such as its
# Linux tablebase prober) cannot be linked into a Windows program. The Windows prober is built by
# scripts/cross_fathom.sh and named with -DFATHOM_INCLUDE_DIR=DIR/include
# -DFATHOM_LIBRARY=DIR/lib/libfathom.a; without them the engine is built without tablebases.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVRIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# What the build itself runs of the program (the profile-guided build's training) runs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
