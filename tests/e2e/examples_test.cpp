// Every example session of the texts a user of this system reads, run on
// the system and compared with the screen it leaves (examples.h): the
// README and the manual pages on Linux, each command in a real terminal
// (tmux, 80x25); built with EXAMPLES_ON_WINDOWS, the Windows manuals and
// README, each command run by wine's cmd on wine's console in that terminal.
// The sessions of a text run one after another in one folder, as a reader
// who tries them in order would, each command on a fresh screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "examples.h"
#include "run.h"
#include "tmux.h"

namespace {

using testing_support::example_session;
using testing_support::numbered;
using testing_support::shown_rows;
using testing_support::temp_dir;
using testing_support::text_kind;
using testing_support::tmux_pane;

struct text {
  std::string path;
  text_kind kind;
};
void PrintTo(const text& t, std::ostream* out) { *out << t.path; }

// A shell's single-quoted word.
std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

#ifdef EXAMPLES_ON_WINDOWS
const std::string_view prompt = "C:\\>";
std::vector<text> texts() {
  std::vector<text> all;
  for (const char* page : {"rustik", "abctally", "wordsift"})
    all.push_back({std::string(MAN_PAGES "/windows/") + page + ".1", text_kind::man_page});
  all.push_back({SOURCE_DIR "/man/windows/README.TXT", text_kind::plain});
  return all;
}
// cmd runs the command, with the programs' folder on its PATH.
std::string shell_command(const std::string& command) {
  static const std::string tree = [] {
    auto r = testing_support::run({LAUNCHER, "winepath", "-w", std::filesystem::canonical(WINDOWS_TREE).string()});
    return r.out.substr(0, r.out.find_last_not_of("\r\n") + 1);
  }();
  return "WINEPATH=" + quoted(tree) + " " LAUNCHER " cmd /c " + quoted(command);
}
#else
const std::string_view prompt = "$ ";
std::vector<text> texts() {
  std::vector<text> all = {{SOURCE_DIR "/README.md", text_kind::markdown}};
  for (const char* page : {"rustik", "abctally", "wordsift"})
    all.push_back({std::string(MAN_PAGES "/") + page + ".1", text_kind::man_page});
  return all;
}
// The shell runs the command, with the programs' folder first on its PATH.
std::string shell_command(const std::string& command) {
  const std::string programs = std::filesystem::path(RUSTIK).parent_path().string();
  return "PATH=" + quoted(programs) + ":\"$PATH\"; " + command;
}
#endif

class examples : public ::testing::TestWithParam<text> {};

TEST_P(examples, show_what_their_commands_show) {
  const std::vector<example_session> sessions = testing_support::example_sessions(GetParam().path, GetParam().kind, prompt);
  temp_dir dir;
  for (const example_session& session : sessions) {
    ASSERT_EQ(session.problem, "");
    for (const auto& c : session.commands) {
      tmux_pane pane(shell_command(c.command), dir.path());
      ASSERT_TRUE(pane.wait_for_exit(std::chrono::seconds(30))) << session.where << ": " << c.command << "\n" << pane.dump();
      const std::vector<std::string> screen = shown_rows(pane.screen());
      EXPECT_EQ(numbered(screen), numbered(c.shown)) << session.where << ": " << c.command;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(texts, examples, ::testing::ValuesIn(texts()), [](const auto& info) {
  std::string name = std::filesystem::path(info.param.path).filename().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
