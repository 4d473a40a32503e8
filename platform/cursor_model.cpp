/*
 * Walks text byte by byte, moving the tracked cursor within the current size; a line feed and a
 * delayed wrap both go down through next_line().
 */
#include "cursor_model.h"

namespace platform {

void cursor_model::next_line() {
  cursor_.column = 1;
  if (cursor_.row < rows_) ++cursor_.row;  // at the bottom the screen scrolls instead
  wrap_pending_ = false;
}

void cursor_model::resized(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  if (cursor_.column > columns_) cursor_.column = columns_;
  if (cursor_.row > rows_) cursor_.row = rows_;
}

void cursor_model::shown(std::string_view text) {
  for (unsigned char c : text) {
    if (c == '\r') {
      cursor_.column = 1;
      wrap_pending_ = false;
    } else if (c == '\n') {
      next_line();
    } else if (c == '\b') {
      if (cursor_.column > 1) --cursor_.column;
      wrap_pending_ = false;
    } else if (c == '\t') {
      // From column 9 this gives 17; from 78 it gives 81, cut back below.
      cursor_.column = cursor_.column + 8 - (cursor_.column - 1) % 8;
      if (cursor_.column > columns_) cursor_.column = columns_;
    } else if (c >= 0x20 && c != 0x7F && (c & 0xC0) != 0x80) {  // UTF-8 continuation bytes take no cell
      // On 80 columns, the 80th character leaves the cursor at 80; the 81st wraps first and ends
      // at column 2.
      if (wrap_pending_) next_line();
      if (cursor_.column < columns_) {
        ++cursor_.column;
      } else {
        wrap_pending_ = true;
      }
    }
  }
}

}  // namespace platform
