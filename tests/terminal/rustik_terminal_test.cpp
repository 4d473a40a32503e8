// rustik typed at in a real terminal: each line comes back translated as
// soon as it is entered, long before the end of the input.
#include <gtest/gtest.h>

#include <algorithm>

#include "tmux.h"

namespace {

using testing_support::tmux_pane;

TEST(rustik_terminal, answers_each_line_as_it_is_typed) {
  tmux_pane pane(RUSTIK);
  pane.send_keys("It isn't nothing, just a toy.", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(
      pane.wait_until([&] { return pane.shows_row("hit ain't nary a thang, jest a gee-haw whimmy-diddle."); }))
      << pane.dump();
  EXPECT_FALSE(pane.exited());
  pane.send_keys("walking home", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_until([&] { return pane.shows_row("moseyin' home"); })) << pane.dump();
  pane.send_keys("C-d");
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 1);
}

}  // namespace
