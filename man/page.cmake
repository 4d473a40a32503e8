cmake_minimum_required(VERSION 3.20)
# Writes one system's manual page from a page's template: the version and
# date filled in, rustik's keyword table too (with TABLE), and only the
# lines meant for SYSTEM (unix, dos or windows) kept.
#   cmake -DTEMPLATE=... -DOUTPUT=... -DSYSTEM=... -DPROJECT_VERSION=... -DPAGE_DATE=... [-DTABLE=...] -P page.cmake
#
# A template line `.\"@ dos windows` starts lines for those systems alone,
# `.\"@ all` lines for every system again; the marks themselves are left
# out, and so are the template's own notes, lines that start `.\"#`.
# The keyword table is read from the table's own data
# (translator/keyword_table.txt), the file the program's table is written
# from too, so that the page cannot disagree with the program and the page
# needs no built program (a cross build has none that runs here).
if(DEFINED TABLE)
  include(${CMAKE_CURRENT_LIST_DIR}/../translator/keyword_table_rows.cmake)
  # \e for a backslash, \- for a hyphen; \& keeps a leading apostrophe or
  # dot from reading as a request, and a leading double quote as a quote.
  function(roff_text text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    set(${out} "\\&${text}" PARENT_SCOPE)
  endfunction()
  # Each keyword as the program shows it, in upper case, beside its translation.
  keyword_table_rows(${TABLE} roff_text ".TP 16\n.B @shown@\n@translation@\n" KEYWORD_TABLE)
  string(REGEX REPLACE "\n$" "" KEYWORD_TABLE "${KEYWORD_TABLE}")
endif()

file(READ ${TEMPLATE} template)
string(CONFIGURE "${template}" page @ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/take_line.cmake)
set(kept "")
set(keep TRUE)
while(NOT page STREQUAL "")
  take_line(page line)
  if(line MATCHES "^\\.\\\\\"@ (.*)$")
    string(REPLACE " " ";" systems "${CMAKE_MATCH_1}")
    if("all" IN_LIST systems OR SYSTEM IN_LIST systems)
      set(keep TRUE)
    else()
      set(keep FALSE)
    endif()
  elseif(keep AND NOT line MATCHES "^\\.\\\\\"#")
    string(APPEND kept "${line}\n")
  endif()
endwhile()
file(WRITE ${OUTPUT} "${kept}")
