// rustik typed at in a real terminal: each line comes back translated as
// soon as it is entered, long before the end of the input.
#include <gtest/gtest.h>

#include "tmux.h"
#include "typed_lines.h"

namespace {

using testing_support::tmux_pane;

TEST(rustik_terminal, answers_each_line_as_it_is_typed) {
  tmux_pane pane(RUSTIK);
  ASSERT_NO_FATAL_FAILURE(testing_support::type_lines_and_see_each_translated(pane));
  pane.send_keys("C-d");
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 1);
}

}  // namespace
