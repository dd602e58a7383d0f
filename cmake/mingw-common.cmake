# Shared part of the mingw-w64 toolchain files.
macro(pq_mingw_toolchain arch)
  set(CMAKE_SYSTEM_NAME Windows)
  # The top-level CMakeLists keys the SSE2 options on this.
  set(CMAKE_SYSTEM_PROCESSOR ${arch})
  set(_pq_triple ${arch}-w64-mingw32)

  # The posix threading flavour, named explicitly so the result does not
  # depend on the machine's update-alternatives choice and <thread>/<mutex>
  # are available; -static links its libwinpthread into the .exe.
  find_program(CMAKE_C_COMPILER NAMES ${_pq_triple}-gcc-posix ${_pq_triple}-gcc REQUIRED)
  find_program(CMAKE_CXX_COMPILER NAMES ${_pq_triple}-g++-posix ${_pq_triple}-g++ REQUIRED)
  find_program(CMAKE_RC_COMPILER NAMES ${_pq_triple}-windres REQUIRED)

  set(CMAKE_FIND_ROOT_PATH /usr/${_pq_triple})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

  # Nothing to install on the target: the C and C++ runtimes and winpthread
  # go into the executable.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

  # ctest runs the cross-built tests under Wine; the programs and the
  # archive are built without it (tests/ asks for it).
  find_program(PQ_WINE NAMES wine)
  if(PQ_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PQ_WINE})
  endif()
endmacro()
