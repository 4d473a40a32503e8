# Writes the Debian copyright file, in the machine-readable format, from
# LICENSE: the licence text once, in LICENSE, and nowhere else.
#   cmake -DLICENSE=.../LICENSE -DOUTPUT=.../copyright -P copyright.cmake
file(STRINGS ${LICENSE} lines)
set(holder)
set(text)
set(past_holder OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder ${CMAKE_MATCH_1})
    set(past_holder ON)
  elseif(past_holder)
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endif()
endforeach()
if(NOT holder)
  message(FATAL_ERROR "${LICENSE} has no line \"Copyright (c) ...\"")
endif()
string(REGEX REPLACE "^ \\.\n" "" text "${text}")  # the blank line after the holder
file(WRITE ${OUTPUT}.tmp "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: dostext

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
