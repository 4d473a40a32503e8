# keyword_table_rows(FILE ESCAPE ROW OUT): the 120 entries of keyword_table.txt
# (FILE), each written as ROW with @keyword@ (as stored, lower case), @shown@
# (as the program shows it, in upper case) and @translation@ replaced by the
# entry's texts passed through the function ESCAPE(text out_variable), all
# into the variable OUT. Used by the scripts that write the program's table
# (keyword_rows.cmake) and the manual pages' (man/page.cmake), so
# that both read the file alike.
#
# The text is cut into lines by hand (take_line). string(CONFIGURE) fills
# in a row in one pass, so that no entry's text is read as a placeholder.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/take_line.cmake)
function(keyword_table_rows file escape row out)
  file(READ ${file} text)
  set(rows "")
  set(entries 0)
  set(line_number 0)
  while(NOT text STREQUAL "")
    take_line(text line)
    math(EXPR line_number "${line_number} + 1")
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # Printable ASCII only: the keyword, blanks or tabs, the translation
    # from its first non-blank to its last.
    if(NOT line MATCHES "^([!-~]+)[ \t]+([!-~]|[!-~][ -~]*[!-~])$")
      message(FATAL_ERROR "${file}:${line_number}: not a keyword, blanks and a translation: \"${line}\"")
    endif()
    set(translation "${CMAKE_MATCH_2}")
    set(keyword "${CMAKE_MATCH_1}")
    string(TOUPPER "${keyword}" shown)  # every byte is ASCII: only a to z change
    foreach(part keyword shown translation)
      cmake_language(CALL ${escape} "${${part}}" ${part})
    endforeach()
    string(CONFIGURE "${row}" filled @ONLY)
    string(APPEND rows "${filled}")
    math(EXPR entries "${entries} + 1")
  endwhile()
  if(NOT entries EQUAL 120)
    message(FATAL_ERROR "${file}: ${entries} entries, not 120")
  endif()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
