# Building WebAssembly programs for WASI (preview 1) on Linux with Debian's
# clang-14, lld-14 (wasm-ld), wasi-libc and the wasm32 libc++, libc++abi and
# compiler-rt packages, all under the sysroot /usr (tools/install-deps wasm):
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasi.cmake
# `make wasm` does that. The programs run under any WASI host: node's
# node:wasi through tools/wasi-run, and the web page's own.
set(CMAKE_SYSTEM_NAME WASI)  # cmake/Platform/WASI.cmake
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(DOSTEXT_TESTS OFF CACHE STRING "The tests run on the host, under node" FORCE)

find_program(dostext_wasi_clang clang++-14)
if(NOT dostext_wasi_clang OR NOT EXISTS /usr/lib/wasm32-wasi/libc++.a)
  message(FATAL_ERROR "clang++-14 and the wasm32 C++ library not found: install Debian's clang-14 lld-14 wasi-libc "
                      "libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 (tools/install-deps wasm)")
endif()
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)

# WebAssembly without its exception proposal has no way to unwind, and
# Debian's wasm32 libc++ is built without exceptions too.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The stack and the memory, as measured under node on 10 MB of prose and a
# 10 MB word: at most 3.3 KiB of stack (abctally, whose letter tally lies
# there), and 1 MiB of memory in all (rustik's; wordsift 512 KiB, abctally
# 320 KiB). wasm-ld's stack (64 KiB unless told) lies above the data unless
# it comes first, where running past its end reads and writes the data
# silently: first, it ends in a trap at address 0 instead. 64 KiB is twenty
# times the deepest measured. The memory starts at what the largest run
# reached (with files read in 128 KiB blocks; in the 256 KiB blocks of
# wasi/block_sizes.cpp abctally and wordsift on 128 MiB still end within
# it), so that a usual run never grows it, and may grow to 16 MiB: with
# fixed memory nothing needs more, and a fault that asks for more ends the
# program as out of memory rather than taking a browser tab's 4 GiB.
# Debian's wasm32 C and C++ libraries carry their debugging information,
# nine tenths of a program's bytes (290 of 312 KB): it is left out.
# Every program takes these from the platform library it links
# (platform/CMakeLists.txt), so that a tree configured before they changed
# gets them too.
set(DOSTEXT_WASI_LINK_OPTIONS -Wl,--stack-first -Wl,-z,stack-size=65536 -Wl,--initial-memory=1048576
    -Wl,--max-memory=16777216 -Wl,--strip-debug)
