// The console over the system's screen primitives.
#include "console.h"

namespace platform {

console console::open() { return console(system::open_screen()); }

console::console(system::screen screen) : screen_(screen) {
  if (!active()) return;
  const system::screen_size size = system::size_of(screen_);
  model_ = cursor_model(size.columns, size.rows);
}

console::~console() {
  if (active()) system::close_screen(screen_);
}

void console::reset() {
  if (!active()) return;
  system::reset_screen(screen_);
  model_.cleared();
}

void console::clear() {
  if (!active()) return;
  system::clear_screen(screen_);
  model_.cleared();
}

void console::move_cursor(int column, int row) {
  if (!active() || column < 1 || column > model_.columns() || row < 1 || row > model_.rows()) return;
  system::place_cursor(screen_, {column, row});
  model_.place({column, row});
}

cursor_position console::cursor() const {
  cursor_position at = model_.cursor();
  if (active()) system::ask_cursor(screen_, at);
  return at;
}

bool console::shows(const stream& s) const { return active() && system::shows(screen_, s.handle()); }

void console::shown(std::string_view text) {
  if (active()) model_.shown(text);
}

}  // namespace platform
