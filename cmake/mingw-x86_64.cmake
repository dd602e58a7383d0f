# Cross build for 64-bit Windows with Debian's mingw-w64.
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
pq_mingw_toolchain(x86_64)
