# Cross-compiling the engine for 64-bit ARM Linux (arm64) with Debian's g++-aarch64-linux-gnu:
#
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DTOVRIN_BUILD_TESTS=OFF
#
# The tablebase prober and the C++ runtime are Debian's arm64 packages (libfathom-dev:arm64,
# libstdc++6:arm64), installed beside the machine's own through multiarch
# (bash scripts/install-deps.sh cross): they live in /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The prober's library is taken from the arm64 folder only, never the build machine's own. Its
# headers are the same for every architecture, in /usr/include; that folder also holds the build
# machine's C library headers, which must not come before the cross-compiler's own, so the
# prober's two headers are copied into a folder of the build.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
find_library(FATHOM_LIBRARY NAMES fathom PATHS /usr/lib/aarch64-linux-gnu NO_DEFAULT_PATH)
if(EXISTS /usr/include/tbprobe.h)
  file(COPY /usr/include/tbprobe.h /usr/include/tbconfig.h DESTINATION ${CMAKE_BINARY_DIR}/fathom-include)
  set(FATHOM_INCLUDE_DIR ${CMAKE_BINARY_DIR}/fathom-include CACHE PATH "The prober's headers" FORCE)
endif()

# What the build itself runs of the program (the profile-guided build's training) runs under
# qemu-user, which finds the arm64 loader and libraries in their multiarch folders.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# The Debian package is for arm64; dpkg-shlibdeps reads the arm64 libraries' package data.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
