# Writes build_stamp.h: the texts rustik's keyword dump shows of its build,
# the same whichever compiler builds it. The time is the build's own, or the
# one SOURCE_DATE_EPOCH fixes (then in UTC, for a reproducible build).
#   cmake -DOUTPUT=.../build_stamp.h -DSOURCE_PATH=translator/main.cpp -P build_stamp.cmake
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(zone UTC)
else()
  set(zone "")
endif()
string(TIMESTAMP time "%H:%M:%S" ${zone})
string(TIMESTAMP day "%d" ${zone})
string(TIMESTAMP month "%m" ${zone})
string(TIMESTAMP year "%Y" ${zone})
# Month names in English whatever the locale: "Jan" for 01.
set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR index "${month} - 1")
list(GET names ${index} month_name)
file(WRITE ${OUTPUT}.tmp "// Written when rustik is built (build_stamp.cmake).
#pragma once

inline constexpr char build_source_path[] = \"${SOURCE_PATH}\";
inline constexpr char build_time[] = \"${time}\";
inline constexpr char build_date[] = \"${month_name} ${day} ${year}\";
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
