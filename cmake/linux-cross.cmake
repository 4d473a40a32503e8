# Cross-building for Linux on another processor with Debian's cross
# compilers: `make cross TARGET=arm64` (or armhf, i386, ppc64el, s390x,
# riscv64, Debian's names). DOSTEXT_TARGET names the target; the compilers
# are g++-<triplet> (package g++-<triplet with - for _>), the target's
# libraries are under /usr/<triplet>, and CTest runs the test programs under
# qemu-<cpu>-static with that folder as the root of their dynamic loader
# (i386 programs run natively; binfmt_misc is never counted on).
if(NOT DOSTEXT_TARGET)
  set(DOSTEXT_TARGET $ENV{DOSTEXT_TARGET})  # try_compile's projects see the environment
endif()
set(ENV{DOSTEXT_TARGET} ${DOSTEXT_TARGET})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DOSTEXT_TARGET)

# Debian architecture -> GNU triplet, CMake's processor name, qemu's cpu.
set(dostext_targets
  "arm64   aarch64-linux-gnu     aarch64 aarch64"
  "armhf   arm-linux-gnueabihf   arm     arm"
  "i386    i686-linux-gnu        i686    -"
  "ppc64el powerpc64le-linux-gnu ppc64le ppc64le"
  "s390x   s390x-linux-gnu       s390x   s390x"
  "riscv64 riscv64-linux-gnu     riscv64 riscv64")
set(dostext_triplet)
foreach(row IN LISTS dostext_targets)
  string(REGEX REPLACE " +" ";" row "${row}")
  list(GET row 0 arch)
  if(arch STREQUAL DOSTEXT_TARGET)
    list(GET row 1 dostext_triplet)
    list(GET row 2 CMAKE_SYSTEM_PROCESSOR)
    list(GET row 3 dostext_qemu_cpu)
  endif()
endforeach()
if(NOT dostext_triplet)
  message(FATAL_ERROR "linux-cross.cmake: DOSTEXT_TARGET is '${DOSTEXT_TARGET}'; it must be one of arm64, armhf, i386, ppc64el, s390x, riscv64")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${dostext_triplet})
find_program(dostext_cross_gxx ${dostext_triplet}-g++)
if(NOT dostext_cross_gxx)
  message(FATAL_ERROR "${dostext_triplet}-g++ not found: install Debian's g++-${dostext_triplet} (tools/install-deps cross-${DOSTEXT_TARGET})")
endif()
set(CMAKE_C_COMPILER ${dostext_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${dostext_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${dostext_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator that runs the target's programs here, and the folder its
# dynamic loader and libraries are taken from.
set(DOSTEXT_TARGET_ROOT /usr/${dostext_triplet})
if(dostext_qemu_cpu STREQUAL "-")
  set(CMAKE_CROSSCOMPILING_EMULATOR "")
else()
  find_program(DOSTEXT_QEMU qemu-${dostext_qemu_cpu}-static)
  if(NOT DOSTEXT_QEMU)
    message(FATAL_ERROR "qemu-${dostext_qemu_cpu}-static not found: install Debian's qemu-user-static")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DOSTEXT_QEMU} -L ${DOSTEXT_TARGET_ROOT})
endif()
