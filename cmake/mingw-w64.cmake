# Cross-building for Windows on Linux with mingw-w64 (Debian's
# g++-mingw-w64-x86-64-posix or g++-mingw-w64-i686-posix, whose threads
# GoogleTest needs): `make windows` for 64-bit Windows, `make windows
# TARGET=win32` for 32-bit (DOSTEXT_WINDOWS_CPU x86_64 or i686).
# The programs are linked statically, so that they need nothing but the
# system's own DLLs; CTest runs the test programs under wine.
if(NOT DOSTEXT_WINDOWS_CPU)
  set(DOSTEXT_WINDOWS_CPU $ENV{DOSTEXT_WINDOWS_CPU})  # try_compile's projects see the environment
endif()
if(NOT DOSTEXT_WINDOWS_CPU)
  set(DOSTEXT_WINDOWS_CPU x86_64)
endif()
if(NOT DOSTEXT_WINDOWS_CPU MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "mingw-w64.cmake: DOSTEXT_WINDOWS_CPU is '${DOSTEXT_WINDOWS_CPU}'; it must be x86_64 or i686")
endif()
set(ENV{DOSTEXT_WINDOWS_CPU} ${DOSTEXT_WINDOWS_CPU})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DOSTEXT_WINDOWS_CPU)
set(mingw ${DOSTEXT_WINDOWS_CPU}-w64-mingw32)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${DOSTEXT_WINDOWS_CPU})

find_program(dostext_mingw_gxx ${mingw}-g++-posix)
if(NOT dostext_mingw_gxx)
  string(REPLACE "_" "-" package_cpu ${DOSTEXT_WINDOWS_CPU})
  message(FATAL_ERROR "${mingw}-g++-posix not found: install Debian's g++-mingw-w64-${package_cpu}-posix")
endif()
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(DOSTEXT_WINE wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DOSTEXT_WINE})
