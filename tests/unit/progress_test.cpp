// abctally's indicator schedule: which steps are shown, and when, for a
// screen and for a terminal that cannot place the cursor (rate-limited, the
// latest state only) and for a stream (every step).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress.h"

namespace {

using tally::indicator_on;
using tally::progress_spinner;
using tally::spin_update;

enum class event { advance, catch_up, finish };

struct moment {
  event what;
  std::uint64_t passes;  // for advance and finish
  std::uint64_t now;     // milliseconds
  spin_update shown;     // what must be shown then
};

constexpr spin_update nothing{};
constexpr spin_update draw(std::uint64_t step) { return {step, step, true}; }
constexpr spin_update write(std::uint64_t first, std::uint64_t last) { return {first, last, false}; }
constexpr spin_update over_the_last(std::uint64_t step) { return {step, step, false, true}; }

struct schedule_case {
  const char* name;
  indicator_on where;
  std::vector<moment> moments;
};

TEST(progress_spinner, schedule) {
  const std::uint64_t gap = progress_spinner::redraw_interval_ms;
  const schedule_case cases[] = {
      {"first_step_at_once_then_at_most_once_an_interval", indicator_on::screen,
       {{event::advance, 1, 1000, draw(1)},
        {event::advance, 2, 1001, nothing},
        {event::advance, 5, 1000 + gap - 1, nothing},
        {event::advance, 9, 1000 + gap, draw(9)},  // the latest state, not the steps between
        {event::advance, 10, 1000 + 2 * gap - 1, nothing},
        {event::finish, 11, 1000 + 2 * gap - 1, draw(11)}}},
      {"last_state_drawn_at_the_end_whatever_the_time", indicator_on::screen,
       {{event::advance, 1, 0, draw(1)}, {event::advance, 3, 1, nothing}, {event::finish, 3, 2, draw(3)}}},
      {"empty_file_draws_one_frame", indicator_on::screen, {{event::finish, 1, 7, draw(1)}}},
      {"catch_up_before_waiting_draws_the_step_reached", indicator_on::screen,
       {{event::advance, 1, 0, draw(1)},
        {event::advance, 2, 1, nothing},
        {event::catch_up, 0, 2, draw(2)},  // one step behind is behind
        {event::advance, 4, 5, nothing},
        {event::catch_up, 0, 6, draw(4)},
        {event::catch_up, 0, 7, nothing},  // nothing new to show
        {event::advance, 5, 8, nothing},   // drawn 2 ms ago: the interval starts again
        {event::advance, 6, 6 + gap, draw(6)}}},
      {"no_step_no_frame", indicator_on::screen, {{event::advance, 0, 0, nothing}, {event::catch_up, 0, 50, nothing}}},
      {"a_stream_gets_every_step_at_once", indicator_on::stream,
       {{event::advance, 1, 1000, write(1, 1)},
        {event::advance, 4, 1001, write(2, 4)},
        {event::advance, 4, 2000, nothing},
        {event::catch_up, 0, 2001, nothing},  // nothing is drawn: there is no screen
        {event::finish, 6, 2002, {5, 6, true}}}},
      {"a_stream_still_gets_the_cursor_put_back_at_the_end", indicator_on::stream,
       {{event::advance, 2, 0, write(1, 2)}, {event::finish, 2, 1, {3, 2, true}}}},
      // A terminal that cannot place the cursor: the screen's rate, each
      // step written over the last, the cursor put back at the end.
      {"a_plain_terminal_at_most_once_an_interval_over_the_last_step", indicator_on::terminal,
       {{event::advance, 1, 1000, write(1, 1)},  // nothing to step back over yet
        {event::advance, 2, 1001, nothing},
        {event::advance, 9, 1000 + gap, over_the_last(9)},
        {event::advance, 10, 1001 + gap, nothing},
        {event::catch_up, 0, 1002 + gap, over_the_last(10)},
        {event::catch_up, 0, 1003 + gap, nothing},
        {event::advance, 11, 1004 + gap, nothing},
        {event::finish, 12, 1005 + gap, {12, 12, true, true}}}},
      {"a_plain_terminal_with_the_last_step_shown_only_gets_the_cursor_put_back", indicator_on::terminal,
       {{event::advance, 1, 0, write(1, 1)}, {event::finish, 1, 1, {2, 1, true}}}},
      {"a_plain_terminal_shows_an_empty_file's_one_step", indicator_on::terminal,
       {{event::finish, 1, 7, {1, 1, true}}}},
  };
  for (const schedule_case& c : cases) {
    progress_spinner spinner(c.where);
    for (std::size_t i = 0; i < c.moments.size(); ++i) {
      const moment& m = c.moments[i];
      spin_update got = m.what == event::advance ? spinner.advance_to(m.passes, m.now)
                        : m.what == event::finish ? spinner.finish(m.passes, m.now)
                                                  : spinner.catch_up(m.now);
      // Empty updates compare by emptiness and cursor alone.
      bool same = got.move_cursor == m.shown.move_cursor && got.empty() == m.shown.empty() &&
                  (got.empty() || (got.first == m.shown.first && got.last == m.shown.last &&
                                   got.step_back == m.shown.step_back));
      EXPECT_TRUE(same) << c.name << ", moment " << i << ": got steps " << got.first << ".." << got.last
                        << (got.move_cursor ? " at the cell" : "") << (got.step_back ? " over the last" : "")
                        << ", expected " << m.shown.first << ".." << m.shown.last
                        << (m.shown.move_cursor ? " at the cell" : "") << (m.shown.step_back ? " over the last" : "");
    }
  }
}

TEST(spin_text, characters_of_the_steps) {
  EXPECT_EQ(tally::spin_text({1, 9, false}), "|/-\\|/-\\|");
  EXPECT_EQ(tally::spin_text({6, 6, true}), "/");
  EXPECT_EQ(tally::spin_text({}), "");
  EXPECT_EQ(tally::spin_text({7, 7, false, true}), "\b-");
  EXPECT_EQ(tally::spin_text({2, 1, true, true}), "") << "nothing to show, nothing to step back over";
}

}  // namespace
