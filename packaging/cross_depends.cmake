# CPack's project file for another processor's package: its Depends, as
# dpkg-shlibdeps finds them for the programs with the target's libraries
# (/usr/<triplet>/lib, Debian's cross packages). Those packages describe
# themselves in the target's own terms (libc6:arm64) or their own
# (libgcc-s1-arm64-cross); on the target both are the plain package name.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(work ${CPACK_DOSTEXT_SHLIBDEPS_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "Source: dostext\n\nPackage: dostext\nArchitecture: any\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${CPACK_DOSTEXT_TARGET}
                        dpkg-shlibdeps -O -l${CPACK_DOSTEXT_TARGET_ROOT}/lib ${CPACK_DOSTEXT_PROGRAMS}
                WORKING_DIRECTORY ${work} OUTPUT_VARIABLE substvars ERROR_VARIABLE errors RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed OR NOT substvars MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies for ${CPACK_DOSTEXT_TARGET}: ${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${substvars}")
string(REPLACE ":${CPACK_DOSTEXT_TARGET}" "" depends "${depends}")
string(REPLACE "-${CPACK_DOSTEXT_TARGET}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
file(REMOVE_RECURSE ${work})
