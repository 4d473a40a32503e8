# DOSTEXT_DEBIAN_HARDENING: the Linux programs built as Debian builds its
# packages, with the hardening of `dpkg-buildflags` (hardening=+all), and
# linked so that start-up stays as cheap as cat's. This is the one place
# where that build is chosen; `make`, `make deb` and the release all get it
# on Linux, and -DDOSTEXT_DEBIAN_HARDENING=OFF (in CMAKE_ARGS) turns it off.
#
# - The hardening flags are dpkg-buildflags's own (dpkg-dev), for the
#   Debian architecture built for (DOSTEXT_TARGET when cross-building), as a
#   package build gets them: on Debian 12 -D_FORTIFY_SOURCE=2 -Wdate-time,
#   -fstack-protector-strong -Wformat -Werror=format-security, and -z relro
#   -z now, which lintian's hardening tags (hardening-no-fortify-functions,
#   hardening-no-bindnow) look for. Of what it prints, the optimisation and
#   debugging flags (-g -O2) are left to the build type, and the build
#   tree's path stays out (reproducible=-fixfilepath: the release maps it
#   itself). Its settings (DEB_BUILD_OPTIONS, DEB_CXXFLAGS_APPEND and the
#   like, its configuration files) count as in a package build.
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
# And off on a Linux without dpkg-buildflags: not a Debian build.
find_program(DOSTEXT_DPKG_BUILDFLAGS dpkg-buildflags)
set(dostext_hardening_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT DOSTEXT_DOS AND NOT DOSTEXT_SANITIZE AND NOT DOSTEXT_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" AND DOSTEXT_DPKG_BUILDFLAGS)
  set(dostext_hardening_default ON)
endif()
option(DOSTEXT_DEBIAN_HARDENING
  "Debian's hardening flags, the C++ runtime linked in, no .comment in the installed programs (Linux)"
  ${dostext_hardening_default})

# dostext_dpkg_buildflags(VARIABLE FLAGS): dpkg-buildflags's FLAGS
# (CPPFLAGS, CXXFLAGS, LDFLAGS) with hardening=+all, as a list.
function(dostext_dpkg_buildflags variable flags)
  set(host)
  if(DOSTEXT_TARGET)
    set(host DEB_HOST_ARCH=${DOSTEXT_TARGET})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${host} "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
            "DEB_${flags}_MAINT_STRIP=-g -O2" ${DOSTEXT_DPKG_BUILDFLAGS} --get ${flags}
    OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(printed UNIX_COMMAND "${printed}")
  set(${variable} ${printed} PARENT_SCOPE)
endfunction()

if(DOSTEXT_DEBIAN_HARDENING)
  if(NOT DOSTEXT_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "DOSTEXT_DEBIAN_HARDENING needs dpkg-buildflags (dpkg-dev)")
  endif()
  dostext_dpkg_buildflags(dostext_cppflags CPPFLAGS)
  dostext_dpkg_buildflags(dostext_cxxflags CXXFLAGS)
  dostext_dpkg_buildflags(dostext_ldflags LDFLAGS)
  list(JOIN dostext_cppflags " " shown_cppflags)
  list(JOIN dostext_cxxflags " " shown_cxxflags)
  list(JOIN dostext_ldflags " " shown_ldflags)
  message(STATUS "Debian's hardening (dpkg-buildflags): ${shown_cppflags} ${shown_cxxflags} ${shown_ldflags}")
  add_compile_options(${dostext_cxxflags} -ffunction-sections -fdata-sections)
  # glibc warns of _FORTIFY_SOURCE without optimisation; Debug has none.
  foreach(flag IN LISTS dostext_cppflags)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
  endforeach()
  add_link_options(${dostext_ldflags} -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,-O1)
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
