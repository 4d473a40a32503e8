# Writes rustik.1 from rustik.1.in, with the keyword table read from the
# table's own source (translator/keyword_table.h), so that the page cannot
# disagree with the program and the page needs no built program (a cross
# build has none that runs here).
#   cmake -DTABLE=... -DTEMPLATE=... -DOUTPUT=... -DPROJECT_VERSION=... -DPAGE_DATE=... -P keyword_table.cmake
file(STRINGS ${TABLE} lines REGEX "^ *{\"[^\"]*\", \"[^\"]*\"},$")
set(KEYWORD_TABLE "")
set(entries 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *{\"([^\"]*)\", \"([^\"]*)\"},$" "\\1" keyword "${line}")
  string(REGEX REPLACE "^ *{\"([^\"]*)\", \"([^\"]*)\"},$" "\\2" translation "${line}")
  # Shown as the program shows it: the keyword raised to upper case.
  string(TOUPPER "${keyword}" keyword)
  # \e for a backslash, \- for a hyphen, \& keeps a leading apostrophe or
  # dot from reading as a request.
  string(REPLACE "\\" "\\e" keyword "${keyword}")
  string(REPLACE "\\" "\\e" translation "${translation}")
  string(REPLACE "-" "\\-" translation "${translation}")
  string(APPEND KEYWORD_TABLE ".TP 16\n.B \\&${keyword}\n\\&${translation}\n")
  math(EXPR entries "${entries} + 1")
endforeach()
if(NOT entries EQUAL 120)
  message(FATAL_ERROR "found ${entries} entries in ${TABLE}, not 120")
endif()
string(REGEX REPLACE "\n$" "" KEYWORD_TABLE "${KEYWORD_TABLE}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
