// A program run in a real terminal: a private tmux server with one 80x25
// pane and no status line. When the program ends, a shell behind it notes
// the exit status in a file and waits without touching the screen, so that
// the last screen and cursor are exactly as the program left them (a dead
// tmux pane would be redrawn).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class tmux_pane {
 public:
  // Starts `command` (a shell command line) in the pane, in directory cwd.
  explicit tmux_pane(const std::string& command, const std::string& cwd = "", int columns = 80, int rows = 25);
  ~tmux_pane();
  tmux_pane(const tmux_pane&) = delete;
  tmux_pane& operator=(const tmux_pane&) = delete;

  // The screen, one string per row, trailing blanks removed.
  std::vector<std::string> screen() const;
  // True when one of the screen's rows reads exactly row (trailing blanks aside).
  bool shows_row(const std::string& row) const;
  // The screen with its colours and attributes, as escape sequences where
  // a cell is not in the terminal's own (tmux capture-pane -e).
  std::string styled_screen() const;
  // Cursor column and row, counted from 1.
  std::pair<int, int> cursor() const;
  // One of tmux's formats for the pane, such as "#{cursor_flag}" (1 while
  // the cursor is shown), without its line end.
  std::string format(const std::string& fields) const;
  // Types keys, as tmux send-keys takes them ("Enter", "C-d", or literal text with literal = true).
  void send_keys(const std::string& keys, bool literal = false) const;

  // Makes the terminal this many columns and rows, as a user dragging its
  // window does: returns once the terminal device has the new size, when
  // the program has had its notice (SIGWINCH). False if that does not come.
  bool resize(int columns, int rows) const;

  // The terminal device of the pane (/dev/pts/N).
  std::string tty() const;

  // From now on, every byte the program writes to the terminal is appended to file.
  void record_output(const std::string& file) const;

  bool exited() const;
  int exit_status() const;

  // Polls until the condition holds or the time is up; returns the condition.
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  bool wait_for_exit(std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    return wait_until([this] { return exited(); }, limit);
  }

  // The screen as one text, rows numbered, for failure messages.
  std::string dump() const;

 private:
  std::string tmux(const std::vector<std::string>& args) const;
  std::string socket_;
  std::string config_;
  std::string status_file_;
};

}  // namespace testing_support
