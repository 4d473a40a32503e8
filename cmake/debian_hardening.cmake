# DOSTEXT_DEBIAN_HARDENING: the Linux programs built as Debian builds its
# packages, with the hardening of `dpkg-buildflags` (hardening=+all), and
# linked so that start-up stays as cheap as cat's. This is the one place
# where that build is chosen; `make`, `make deb` and the release all get it
# on Linux, and -DDOSTEXT_DEBIAN_HARDENING=OFF (in CMAKE_ARGS) turns it off.
#
# - -D_FORTIFY_SOURCE=2, -fstack-protector-strong, -Wformat
#   -Werror=format-security, and -z relro -z now: lintian's hardening tags
#   (hardening-no-fortify-functions, hardening-no-bindnow) look for them.
# - -static-libstdc++ -static-libgcc: -z now resolves every symbol at exec.
#   Against libstdc++.so that is 1,700 relocations and about 1.5 M
#   instructions before main, several times what the programs then do on a
#   small file, and its pages alone are 1.2 MiB of the resident memory.
#   Linked in, only the few pieces the programs use come along (operator
#   new, the exception runtime), and the dynamic imports are libc's alone.
# - -ffunction-sections -fdata-sections --gc-sections -O1: of that runtime,
#   what nothing calls is left out; a third smaller program, fewer pages
#   and relocations.
# - .comment (the compiler's version strings) is left out of the installed
#   programs, as dh_strip does (lintian: binary-has-unneeded-section).
# - packaging/lintian-overrides goes with them: where lintian finds no call
#   of the checked functions it counts, though the program was built to
#   have them (the file says why).
#
# Off by default where it does not apply: DOS and Windows (their own links,
# the Windows one static already) and the sanitizer and fuzz builds, whose
# runtimes want the shared libstdc++.
set(dostext_hardening_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT DOSTEXT_DOS AND NOT DOSTEXT_SANITIZE AND NOT DOSTEXT_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(dostext_hardening_default ON)
endif()
option(DOSTEXT_DEBIAN_HARDENING
  "Debian's hardening flags, the C++ runtime linked in, no .comment in the installed programs (Linux)"
  ${dostext_hardening_default})

if(DOSTEXT_DEBIAN_HARDENING)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -ffunction-sections -fdata-sections)
  # glibc warns of _FORTIFY_SOURCE without optimisation; Debug has none.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,-O1)
endif()

# dostext_debian_installed_programs(program ...): after `make install` or
# the package's install, each program installed without its .comment.
function(dostext_debian_installed_programs)
  if(NOT DOSTEXT_DEBIAN_HARDENING)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "DOSTEXT_DEBIAN_HARDENING needs objcopy (binutils)")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})
  foreach(program IN LISTS ARGN)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endfunction()
