# take_line(TEXT_VARIABLE LINE_VARIABLE): the first line of the text in
# TEXT_VARIABLE into LINE_VARIABLE, without its line feed, and the rest left
# in TEXT_VARIABLE. The scripts that read a text a line at a time cut it so,
# by hand: a CMake list would split a line at a semicolon and lose its way
# at an unbalanced bracket.
macro(take_line text_variable line_variable)
  string(FIND "${${text_variable}}" "\n" take_line_end)
  if(take_line_end EQUAL -1)
    set(${line_variable} "${${text_variable}}")
    set(${text_variable} "")
  else()
    string(SUBSTRING "${${text_variable}}" 0 ${take_line_end} ${line_variable})
    math(EXPR take_line_end "${take_line_end} + 1")
    string(SUBSTRING "${${text_variable}}" ${take_line_end} -1 ${text_variable})
  endif()
endmacro()
