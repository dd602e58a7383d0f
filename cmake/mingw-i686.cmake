# Cross build for 32-bit Windows with Debian's mingw-w64.
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
pq_mingw_toolchain(i686)
