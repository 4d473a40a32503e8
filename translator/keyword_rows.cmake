# Writes the rows of keyword_entries (keyword_table.h) from keyword_table.txt,
# one {keyword, translation, shown} per entry, as C++ string literals.
#   cmake -DTABLE=.../keyword_table.txt -DOUTPUT=.../keyword_rows.inc -P keyword_rows.cmake
include(${CMAKE_CURRENT_LIST_DIR}/keyword_table_rows.cmake)

function(cxx_literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

keyword_table_rows(${TABLE} cxx_literal "{@keyword@, @translation@, @shown@},\n" rows)
file(WRITE ${OUTPUT} "// Written by the build from translator/keyword_table.txt; not to be edited.\n${rows}")
