# Windows from Debian: the mingw-w64 cross compilers (posix threads model, for
# std::thread and std::mutex), each program linked into one file so that its
# tests run under wine without DLLs to look for.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QELVAN_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QELVAN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QELVAN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QELVAN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QELVAN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest runs every test program through wine.
find_program(QELVAN_WINE wine)
if(QELVAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QELVAN_WINE})
endif()
