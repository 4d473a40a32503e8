# read_keyword_table(FILE): the 120 entries of keyword_table.txt into the
# caller's variables keyword_<i> (as stored, lower case), shown_<i> (as the
# program shows it, in upper case) and translation_<i>, for i from 0 to 119.
# Used by the scripts that write the program's table (keyword_rows.cmake) and
# the manual page's (man/keyword_table.cmake), so that both read it alike.
#
# The text is cut into lines by hand rather than through a CMake list: a
# list would split a translation at a semicolon, and lose its way at an
# unbalanced bracket.
function(read_keyword_table file)
  file(READ ${file} text)
  set(entries 0)
  set(line_number 0)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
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
    string(TOUPPER "${CMAKE_MATCH_1}" shown)  # every byte is ASCII: only a to z change
    set(keyword_${entries} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(shown_${entries} "${shown}" PARENT_SCOPE)
    set(translation_${entries} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    math(EXPR entries "${entries} + 1")
  endwhile()
  if(NOT entries EQUAL 120)
    message(FATAL_ERROR "${file}: ${entries} entries, not 120")
  endif()
endfunction()
