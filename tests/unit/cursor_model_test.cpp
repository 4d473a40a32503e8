// Where the terminal's cursor stands after each write, as the console works
// it out: the right margin and its deferred wrap, line ends, tabs, the
// bottom row, and bytes that take no cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursor_model.h"
#include "run.h"

namespace {

using platform::cursor_model;
using platform::cursor_position;

struct write_case {
  const char* name;
  cursor_position start;
  std::vector<std::pair<std::string, cursor_position>> writes;  // each write and where it leaves the cursor
};

TEST(cursor_model, writes_and_where_they_leave_the_cursor) {
  const std::string full_row(80, 'x');
  const write_case cases[] = {
      {"text_advances", {1, 1}, {{"Reading file, please wait....", {30, 1}}, {"|", {31, 1}}}},
      {"line_feed_returns_and_goes_down", {30, 1}, {{"\n", {1, 2}}, {"ab\r\n", {1, 3}}}},
      {"carriage_return_returns", {10, 4}, {{"abc\r", {1, 4}}}},
      {"last_column_defers_the_wrap", {1, 1}, {{full_row, {80, 1}}, {"y", {2, 2}}}},
      {"deferred_wrap_then_line_feed_is_one_line", {1, 1}, {{full_row, {80, 1}}, {"\r\n", {1, 2}}}},
      {"deferred_wrap_cancelled_by_return", {1, 5}, {{full_row, {80, 5}}, {"\r", {1, 5}}, {"z", {2, 5}}}},
      {"bottom_row_scrolls", {1, 25}, {{"\n", {1, 25}}, {full_row + "q", {2, 25}}}},
      {"tab_to_the_next_stop", {1, 1}, {{"\t", {9, 1}}, {"ab\t", {17, 1}}, {"\t", {25, 1}}}},
      {"tab_stops_at_the_margin", {78, 2}, {{"\t", {80, 2}}}},
      {"backspace_goes_back", {5, 3}, {{"\b\b", {3, 3}}, {std::string(5, '\b'), {1, 3}}}},
      {"control_bytes_take_no_cell", {1, 1}, {{std::string("\x1b\x07\x7f\x01", 4), {1, 1}}}},
      {"utf8_character_takes_one_cell", {1, 1}, {{"\xC3\xA9t\xC3\xA9", {4, 1}}}},
  };
  for (const write_case& c : cases) {
    cursor_model model(80, 25);
    model.place(c.start);
    for (const auto& [text, expected] : c.writes) {
      model.shown(text);
      EXPECT_EQ(model.cursor(), expected) << c.name << " after " << testing_support::visible(text) << ": at column "
                                          << model.cursor().column << ", row " << model.cursor().row;
    }
  }
}

TEST(cursor_model, clearing_and_placing_forget_a_pending_wrap) {
  cursor_model model(80, 25);
  model.shown(std::string(80, 'x'));
  model.cleared();
  EXPECT_EQ(model.cursor(), (cursor_position{1, 1}));
  model.shown("a");
  EXPECT_EQ(model.cursor(), (cursor_position{2, 1}));
  model.shown(std::string(79, 'x'));
  model.place({30, 1});
  model.shown("|");
  EXPECT_EQ(model.cursor(), (cursor_position{31, 1}));
}

// Text that ends in the last column leaves the cursor there, its wrap
// pending; the cell behind the text is past the margin, off the screen, so
// that nothing placed behind the text lands on its last character.
TEST(cursor_model, the_cell_behind_a_full_line_is_off_the_screen) {
  const std::string message = "Reading file, please wait....";
  const struct {
    int columns;
    cursor_position cursor, behind;
  } widths[] = {{30, {30, 1}, {30, 1}}, {29, {29, 1}, {30, 1}}, {20, {10, 2}, {10, 2}}};
  for (const auto& w : widths) {
    cursor_model model(w.columns, 25);
    model.shown(message);
    EXPECT_EQ(model.cursor(), w.cursor) << w.columns << " columns";
    EXPECT_EQ(model.behind_text(), w.behind) << w.columns << " columns";
  }
}

// A smaller screen keeps the cursor on it, and its new right margin wraps.
TEST(cursor_model, a_resized_screen_keeps_the_cursor_on_it) {
  cursor_model model(80, 25);
  model.place({31, 25});
  model.resized(20, 10);
  EXPECT_EQ(model.cursor(), (cursor_position{20, 10}));
  EXPECT_EQ(model.columns(), 20);
  EXPECT_EQ(model.rows(), 10);
  model.place({1, 1});
  model.shown(std::string(21, 'x'));
  EXPECT_EQ(model.cursor(), (cursor_position{2, 2}));
  model.resized(80, 25);
  EXPECT_EQ(model.cursor(), (cursor_position{2, 2}));
}

}  // namespace
