// rustik typed at in a terminal, the same on every system that has one:
// each line comes back translated as soon as it is entered, long before
// the end of the input.
#pragma once

#include <gtest/gtest.h>

#include "tmux.h"

namespace testing_support {

// Types two lines into the pane, where rustik runs and reads the keyboard,
// and waits for each to come back translated while rustik still runs. How
// the input ends differs by system and is left to the caller, who checks
// with ASSERT_NO_FATAL_FAILURE.
inline void type_lines_and_see_each_translated(const tmux_pane& pane) {
  struct typed_line {
    const char* typed;
    const char* translated;
  };
  const typed_line lines[] = {
      {"It isn't nothing, just a toy.", "hit ain't nary a thang, jest a gee-haw whimmy-diddle."},
      {"walking home", "moseyin' home"},
  };
  for (const typed_line& line : lines) {
    pane.send_keys(line.typed, true);
    pane.send_keys("Enter");
    ASSERT_TRUE(pane.wait_until([&] { return pane.shows_row(line.translated); })) << pane.dump();
    EXPECT_FALSE(pane.exited()) << pane.dump();
  }
}

}  // namespace testing_support
