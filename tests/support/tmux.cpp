/*
 * Drives a terminal by running one tmux client command per request against a server that belongs
 * to this object alone. The constructor starts the command there and the destructor kills the
 * server. Screen, cursor and keys go through tmux(), while the program's end is learnt from a
 * status file that the pane's shell writes. Waiting is polling throughout, so conditions must be
 * cheap to repeat.
 */
#include "tmux.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "run.h"

namespace testing_support {

tmux_pane::tmux_pane(const std::string& command, const std::string& cwd, int columns, int rows) {
  static std::atomic<int> sessions{0};
  // The process id separates test processes running side by side, the counter the panes within one
  // process.
  std::string tag = std::to_string(::getpid()) + "-" + std::to_string(sessions++);
  socket_ = "dostext-test-" + tag;
  config_ = "/tmp/dostext-tmux-" + tag + ".conf";
  status_file_ = "/tmp/dostext-tmux-" + tag + ".status";
  // A file left under a reused process id would make exited() true at once.
  std::remove(status_file_.c_str());
  std::ofstream(config_) << "set -g status off\nset -g default-terminal screen\n";
  std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows)};
  if (!cwd.empty()) args.insert(args.end(), {"-c", cwd});
  // The status is written under another name and then renamed, so exited() never sees a file that
  // is still empty. The sleep keeps the pane alive.
  args.push_back(command + "; echo $? > " + status_file_ + ".part && mv " + status_file_ + ".part " + status_file_ +
                 "; exec sleep 3600");
  tmux(args);
}

tmux_pane::~tmux_pane() {
  tmux({"kill-server"});
  std::remove(config_.c_str());
  std::remove(status_file_.c_str());
}

std::string tmux_pane::tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"/usr/bin/tmux", "-L", socket_, "-f", config_};
  argv.insert(argv.end(), args.begin(), args.end());
  run_result r = run(argv);
  return r.out;
}

std::vector<std::string> tmux_pane::screen() const {
  std::string text = tmux({"capture-pane", "-p"});
  std::vector<std::string> rows;
  std::size_t from = 0;
  for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
    std::string row = text.substr(from, lf - from);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

bool tmux_pane::shows_row(const std::string& row) const {
  auto rows = screen();
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

std::string tmux_pane::styled_screen() const { return tmux({"capture-pane", "-e", "-p"}); }

std::string tmux_pane::format(const std::string& fields) const {
  std::string text = tmux({"display-message", "-p", fields});
  return text.substr(0, text.find('\n'));
}

std::pair<int, int> tmux_pane::cursor() const {
  std::string text = tmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"});
  int x = 0, y = 0;
  std::sscanf(text.c_str(), "%d %d", &x, &y);
  // tmux counts from 0: "0 16" becomes column 1, row 17.
  return {x + 1, y + 1};
}

void tmux_pane::send_keys(const std::string& keys, bool literal) const {
  // With -l, "Enter" is typed as five letters; without it, the key is pressed.
  if (literal) {
    tmux({"send-keys", "-l", keys});
  } else {
    tmux({"send-keys", keys});
  }
}

// tmux redraws its screen at once but sets the terminal's size a moment later.
bool tmux_pane::resize(int columns, int rows) const {
  tmux({"set-option", "-g", "window-size", "manual"});
  tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  // stty prints rows first: 20 columns by 25 rows reads "25 20".
  const std::string size = std::to_string(rows) + " " + std::to_string(columns) + "\n";
  return wait_until([&] { return run({"/bin/stty", "-F", tty(), "size"}).out == size; });
}

std::string tmux_pane::tty() const {
  std::string path = tmux({"display-message", "-p", "#{pane_tty}"});
  return path.substr(0, path.find('\n'));
}

void tmux_pane::record_output(const std::string& file) const { tmux({"pipe-pane", "-o", "cat >> '" + file + "'"}); }

bool tmux_pane::exited() const { return ::access(status_file_.c_str(), F_OK) == 0; }

int tmux_pane::exit_status() const {
  // Stays -1 as long as there is no status file to read.
  int status = -1;
  std::ifstream(status_file_) >> status;
  return status;
}

bool tmux_pane::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it gets at least one try even with a limit of
  // zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string tmux_pane::dump() const {
  std::string text;
  int n = 1;
  for (const std::string& row : screen()) text += std::to_string(n++) + "|" + row + "\n";
  auto [x, y] = cursor();
  text += "cursor at column " + std::to_string(x) + ", row " + std::to_string(y) + "\n";
  return text;
}

}  // namespace testing_support
