# DOSTEXT_DEBIAN_FLAGS (make release): the programs built as Debian builds
# its packages' programs, with every hardening flag of dpkg-buildflags for
# the target's architecture (hardening=+all: fortified functions, stack
# protector, PIE, read-only relocations bound at start-up, and the target's
# own such as control-flow protection), and installed without the .comment
# and .note sections that the toolchain leaves in and dh_strip removes.
# The one place these flags are chosen: whoever measures the programs as
# the .deb ships them configures with -DDOSTEXT_DEBIAN_FLAGS=ON.
option(DOSTEXT_DEBIAN_FLAGS "Build with Debian's hardening flags (dpkg-buildflags) and strip as Debian does" OFF)
if(NOT DOSTEXT_DEBIAN_FLAGS)
  return()
endif()
find_program(DOSTEXT_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(dostext_debian_env DEB_BUILD_MAINT_OPTIONS=hardening=+all)
if(DOSTEXT_DEB_ARCH)
  list(APPEND dostext_debian_env DEB_HOST_ARCH=${DOSTEXT_DEB_ARCH})
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${dostext_debian_env} ${DOSTEXT_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # -g and -O2 are the build type's to choose; the file paths are mapped
  # by the project itself, from its source tree rather than the current folder.
  string(REGEX REPLACE "(^| )(-g|-O[0-9s]|-ffile-prefix-map=[^ ]*|-fdebug-prefix-map=[^ ]*)( |$)" " " flags " ${flags} ")
  string(REGEX REPLACE "(^| )(-g|-O[0-9s])( |$)" " " flags "${flags}")
  separate_arguments(flags UNIX_COMMAND "${flags}")
  if(kind STREQUAL "LDFLAGS")
    add_link_options(${flags})
  else()
    add_compile_options(${flags})
  endif()
  message(STATUS "Debian's ${kind}: ${flags}")
endforeach()
