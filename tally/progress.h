// abctally's progress indicator: one step per pass read, and which of the
// steps to show as the reading goes on. A stream that is no terminal (a
// file, a pipe) receives every step, as the DOS program wrote them. On a
// terminal only the latest state is drawn, at most once per redraw interval
// (the first step at once, the last whatever the time), so that drawing
// never slows the reading of a huge file nor floods the terminal; and
// before the reading waits for slow input, the step it has reached is
// drawn, so that a stalled pipe shows where it stands. On the screen a step
// is drawn at the indicator's cell; on a terminal that cannot place the
// cursor (TERM=dumb), over the step before it, behind a backspace.
// Time is given by the caller, in milliseconds of any clock.
#pragma once

#include <cstdint>
#include <string>

namespace tally {

// Where the indicator's steps are written.
enum class indicator_on { screen, terminal, stream };

// What to show: the characters of steps first to last, written at the
// indicator's cell (move_cursor) or wherever the stream stands, behind a
// backspace that steps back over the step shown before (step_back).
struct spin_update {
  std::uint64_t first = 1, last = 0;  // none when first > last
  bool move_cursor = false;
  bool step_back = false;

  bool empty() const { return first > last; }
  bool operator==(const spin_update&) const = default;
};

class progress_spinner {
 public:
  static constexpr std::uint64_t redraw_interval_ms = 33;

  explicit progress_spinner(indicator_on where) : where_(where) {}

  // The reading has reached `passes` passes at time `now`.
  spin_update advance_to(std::uint64_t passes, std::uint64_t now);
  // The reading is about to wait for input.
  spin_update catch_up(std::uint64_t now);
  // The reading has ended after `passes` passes; the cursor goes to the
  // indicator's cell, where the last step leaves it.
  spin_update finish(std::uint64_t passes, std::uint64_t now);

 private:
  spin_update draw(std::uint64_t passes, std::uint64_t now);

  indicator_on where_;
  std::uint64_t shown_ = 0;    // the last step shown
  std::uint64_t reached_ = 0;  // the step the reading has reached
  std::uint64_t drawn_at_ = 0;
};

// The indicator's characters for steps first to last, behind a backspace
// for step_back.
std::string spin_text(const spin_update& update);

}  // namespace tally
