// The PC's text screen as the DOSBox tests see it: what DOSTEST SCREEN
// copied of it, and what a text written through DOS's console would show.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace dos_tests {

inline constexpr int columns = 80, rows = 25;

// What a person sees: 25 rows of text (trailing blanks dropped), the
// attributes of all cells, and the cursor, counted from 1.
struct screen {
  std::array<std::string, rows> text;
  std::string attributes;  // 2000 bytes
  std::pair<int, int> cursor{1, 1};  // column, row

  // From DOSTEST SCREEN's file: the cells (character, attribute), then the
  // cursor's column and row from 0. A blank screen when the file is not
  // that.
  static screen from_dump(const std::string& dump);

  // The screen after text was written on a blank one from the top-left, as
  // DOS's console shows it: CR to the row's start, LF to the next row,
  // other bytes in the cell, wrapping at the right margin.
  static screen showing(std::string_view written);

  // The rows numbered, one a line, for messages that show them.
  std::string rows_text() const;
};

}  // namespace dos_tests
