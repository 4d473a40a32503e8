#include "progress.h"

#include "tally.h"

namespace tally {

// The latest step, at the cell on the screen; on a plain terminal over the
// step before, if one was shown.
spin_update progress_spinner::draw(std::uint64_t passes, std::uint64_t now) {
  spin_update latest{passes, passes, where_ == indicator_on::screen, where_ == indicator_on::terminal && shown_ > 0};
  shown_ = passes;
  drawn_at_ = now;
  return latest;
}

spin_update progress_spinner::advance_to(std::uint64_t passes, std::uint64_t now) {
  reached_ = passes;
  if (passes <= shown_) return {};
  if (where_ == indicator_on::stream) {
    spin_update every{shown_ + 1, passes, false};
    shown_ = passes;
    return every;
  }
  if (shown_ == 0 || now - drawn_at_ >= redraw_interval_ms) return draw(passes, now);
  return {};
}

spin_update progress_spinner::catch_up(std::uint64_t now) {
  if (where_ != indicator_on::stream && reached_ > shown_) return draw(reached_, now);
  return {};
}

// Away from the screen, the steps not shown yet, with the cursor put on the
// indicator's cell all the same, where the DOS program's last step left it.
spin_update progress_spinner::finish(std::uint64_t passes, std::uint64_t now) {
  if (where_ == indicator_on::screen) return draw(passes, now);
  spin_update rest = where_ == indicator_on::stream ? advance_to(passes, now)
                     : passes > shown_              ? draw(passes, now)
                                                    : spin_update{};
  rest.move_cursor = true;
  return rest;
}

std::string spin_text(const spin_update& update) {
  std::string text;
  if (update.step_back && !update.empty()) text += '\b';
  for (std::uint64_t step = update.first; step <= update.last; ++step) text += spin_char(step);
  return text;
}

}  // namespace tally
