#include "progress.h"

#include "tally.h"

namespace tally {

spin_update progress_spinner::draw(std::uint64_t passes, std::uint64_t now) {
  shown_ = passes;
  drawn_at_ = now;
  return {passes, passes, true};
}

spin_update progress_spinner::advance_to(std::uint64_t passes, std::uint64_t now) {
  reached_ = passes;
  if (passes <= shown_) return {};
  if (!on_screen_) {
    spin_update every{shown_ + 1, passes, false};
    shown_ = passes;
    return every;
  }
  if (shown_ == 0 || now - drawn_at_ >= redraw_interval_ms) return draw(passes, now);
  return {};
}

spin_update progress_spinner::catch_up(std::uint64_t now) {
  if (on_screen_ && reached_ > shown_) return draw(reached_, now);
  return {};
}

// In a stream, the last steps, with the cursor put on the indicator's cell
// all the same, where the DOS program's last step left it.
spin_update progress_spinner::finish(std::uint64_t passes, std::uint64_t now) {
  if (on_screen_) return draw(passes, now);
  spin_update rest = advance_to(passes, now);
  rest.move_cursor = true;
  return rest;
}

std::string spin_text(const spin_update& update) {
  std::string text;
  for (std::uint64_t step = update.first; step <= update.last; ++step) text += spin_char(step);
  return text;
}

}  // namespace tally
