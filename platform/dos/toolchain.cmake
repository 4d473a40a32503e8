# The DOS primitives' compiler: Debian's i686 cross g++ in 16-bit mode (-m16: the
# code of a 32-bit target with the prefixes that make it run in real mode
# on a 386 or later, every pointer an offset in one 64 KiB segment),
# freestanding, without exceptions or RTTI; linked by the binutils' ld
# (CMAKE_LINKER) with our .EXE memory map (exe.ld) and cut to the image,
# header and all, by their objcopy (CMAKE_OBJCOPY; CMakeLists.txt).
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=platform/dos/toolchain.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(DOSTEXT_DOS ON CACHE BOOL "Build the DOS programs" FORCE)
set(DOSTEXT_TESTS OFF CACHE STRING "The tests run on the host, not here" FORCE)

# The i686 cross compiler rather than the host g++ with g++-multilib, which
# Debian will not install beside any other gcc cross compiler; both make the
# same programs.
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# Arguments in registers (the start-up code calls main that way too); no
# 16-byte stack alignment, which real mode has no use for; nothing that
# needs a library behind it (unwind tables, stack protector, guarded statics);
# a section per function and object, so that the link drops what no program uses.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie -fno-asynchronous-unwind-tables \
-fno-stack-protector -fno-threadsafe-statics -mregparm=3 -mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections")
# Size counts more than speed here: the default build is -Os.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Build type")
# The compiler checks make libraries, not programs: a program needs our start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Each program adds its memory map (-T exe.ld, dostext_dos_program in
# platform/dos/CMakeLists.txt).
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --no-warn-rwx-segments --gc-sections -Map=<TARGET>.map -u dos_entry <LINK_FLAGS> <OBJECTS> -o <TARGET> --start-group <LINK_LIBRARIES> --end-group")
