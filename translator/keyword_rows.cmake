# Writes the rows of keyword_entries (keyword_table.h) from keyword_table.txt,
# one {keyword, translation, shown} per entry, as C++ string literals.
#   cmake -DTABLE=.../keyword_table.txt -DOUTPUT=.../keyword_rows.inc -P keyword_rows.cmake
include(${CMAKE_CURRENT_LIST_DIR}/read_keyword_table.cmake)
read_keyword_table(${TABLE})

function(cxx_literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(rows "// Written by the build from translator/keyword_table.txt; not to be edited.\n")
foreach(i RANGE 119)
  cxx_literal("${keyword_${i}}" keyword)
  cxx_literal("${translation_${i}}" translation)
  cxx_literal("${shown_${i}}" shown)
  string(APPEND rows "{${keyword}, ${translation}, ${shown}},\n")
endforeach()
file(WRITE ${OUTPUT} "${rows}")
