# Writes rustik.1 from rustik.1.in, with the keyword table read from the
# table's own data (translator/keyword_table.txt), the file the program's
# table is written from too, so that the page cannot disagree with the
# program and the page needs no built program (a cross build has none that
# runs here).
#   cmake -DTABLE=... -DTEMPLATE=... -DOUTPUT=... -DPROJECT_VERSION=... -DPAGE_DATE=... -P keyword_table.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../translator/keyword_table_rows.cmake)

# \e for a backslash, \- for a hyphen; \& keeps a leading apostrophe or dot
# from reading as a request, and a leading double quote as a quote.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "\\&${text}" PARENT_SCOPE)
endfunction()

# Each keyword as the program shows it, in upper case, beside its translation.
keyword_table_rows(${TABLE} roff_text ".TP 16\n.B @shown@\n@translation@\n" KEYWORD_TABLE)
string(REGEX REPLACE "\n$" "" KEYWORD_TABLE "${KEYWORD_TABLE}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
