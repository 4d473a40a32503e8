/*
 * Builds the same screen value from two sources, a memory dump and a written text, so that tests
 * can compare them. Both trim trailing blanks and count the cursor from 1; only the dump supplies
 * attributes.
 */
#include "dos_screen.h"

#include <algorithm>

namespace dos_tests {

using namespace std::string_literals;

screen screen::from_dump(const std::string& dump) {
  screen s;
  if (dump.size() != columns * rows * 2 + 2) return s;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < columns; ++c) {
      line += dump[2 * (r * columns + c)];
      s.attributes += dump[2 * (r * columns + c) + 1];
    }
    // In an all-blank row nothing is found, and npos + 1 wraps to 0, which leaves an empty string.
    s.text[r] = line.substr(0, line.find_last_not_of(" \0"s) + 1);
  }
  s.cursor = {static_cast<unsigned char>(dump[columns * rows * 2]) + 1,
              static_cast<unsigned char>(dump[columns * rows * 2 + 1]) + 1};
  return s;
}

screen screen::showing(std::string_view written) {
  screen s;
  int column = 0, row = 0;
  auto next_row = [&] {
    if (++row == rows) {
      // Scrolls up one row; the last string was moved from, so it must be cleared.
      std::move(s.text.begin() + 1, s.text.end(), s.text.begin());
      s.text.back().clear();
      row = rows - 1;
    }
  };
  for (char ch : written) {
    if (ch == '\r') {
      column = 0;
    } else if (ch == '\n') {
      next_row();
    } else {
      std::string& line = s.text[row];
      if (line.size() <= static_cast<std::size_t>(column)) line.resize(column + 1, ' ');
      line[column] = ch;
      // Wraps at once, so 80 characters followed by CR LF leave an empty row.
      if (++column == columns) {
        column = 0;
        next_row();
      }
    }
  }
  for (std::string& line : s.text) line = line.substr(0, line.find_last_not_of(' ') + 1);
  s.cursor = {column + 1, row + 1};
  return s;
}

std::string screen::rows_text() const {
  std::string all;
  for (int r = 0; r < rows; ++r) all += std::to_string(r + 1) + "|" + text[r] + "\n";
  return all;
}

}  // namespace dos_tests
