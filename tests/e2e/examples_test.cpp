// Every example session of the texts a user of this system reads, run on
// the system and compared with the screen it leaves (examples.h): the
// README and the manual pages on Linux, each command in a real terminal
// (tmux, 80x25); built with EXAMPLES_ON_WINDOWS, the Windows manuals and
// README, each command run by wine's cmd on wine's console in that terminal.
// The sessions of a text run one after another in one folder, as a reader
// who tries them in order would, each command on a fresh screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

#ifndef EXAMPLES_ON_WINDOWS
// What the READMEs' tables of exit codes say a command exits with, tried
// with these programs (the code is the same on every system): a command
// named in the prose that does something else, such as a help screen
// claimed for a file name, fails here.
TEST(exit_codes, are_those_the_readmes_claim) {
  temp_dir dir;
  const std::string file = dir.write("text", "Some words of text\n");
  const std::filesystem::path programs = std::filesystem::path(RUSTIK).parent_path();
  for (const char* readme : {"/README.md", "/man/dos/README.TXT", "/man/windows/README.TXT"}) {
    const auto claims = testing_support::exit_code_claims(SOURCE_DIR + std::string(readme));
    EXPECT_GE(claims.size(), 3u) << readme << ": its table of exit codes names no commands";
    for (const auto& claim : claims) {
      std::vector<std::string> argv = {(programs / claim.program).string()};
      std::string shown = claim.program;
      for (const std::string& argument : claim.arguments) {
        argv.push_back(argument == "FILE" ? file : argument);
        shown += " " + argument;
      }
      testing_support::run_options options;
      options.input = "";
      EXPECT_EQ(testing_support::run(argv, options).exit_code, claim.exit_code) << claim.where << ": " << shown;
    }
  }
}
#endif

#ifndef EXAMPLES_ON_WINDOWS
// A text's paragraphs, one a line: the lines of each joined with one
// blank, leading blanks dropped, so that a sentence reads the same however
// a text wraps it. A blank line or a page's request without text (.PP, .SH
// and the like, marks .\") ends a paragraph.
std::string joined(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string words, line;
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    const bool request = line.starts_with('.') && (line.find(' ') == std::string::npos || line.starts_with(".\\\"") ||
                                                   line.starts_with(".SH"));
    if (start == std::string::npos || request) {
      if (!words.empty() && words.back() != '\n') words += '\n';
      if (request) words += line + '\n';
      continue;
    }
    if (!words.empty() && words.back() != '\n') words += ' ';
    words += line.substr(start);
  }
  return words;
}

// The sentence of the text that holds `part` (within its paragraph), or ""
// when none does.
std::string sentence_with(const std::string& text, std::string_view part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const std::size_t line = text.rfind('\n', at), stop = text.rfind(". ", at);
  std::size_t from = line == std::string::npos ? 0 : line + 1;
  if (stop != std::string::npos && stop + 2 > from) from = stop + 2;
  const std::size_t to = text.find_first_of(".\n", at);
  return text.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

// Where abctally's messages go: the README says it in the manual's words
// (it once said the chart alone went to standard output, leaving out the
// progress and sorting messages that go there too).
TEST(readme_and_manuals, say_where_abctally_writes_as_its_manual_does) {
  const std::string page = sentence_with(joined(MAN_PAGES "/abctally.1"), "go to standard output");
  ASSERT_NE(page, "") << "the manual no longer says what goes to standard output";
  EXPECT_NE(joined(SOURCE_DIR "/README.md").find(page), std::string::npos) << "README.md does not say: " << page;
}

// Each program's TEXT MODE section says where a line of its ends in CR CR
// LF rather than the CR LF of every line feed, exactly when it writes one.
TEST(readme_and_manuals, text_mode_sections_name_each_extra_carriage_return) {
  temp_dir dir;
  const std::string file = dir.write("text", "A line of words\nand another\n");
  testing_support::run_options with_input;
  with_input.input = "A line of words\nand another\n";
  const std::vector<std::pair<std::string, testing_support::run_result>> runs = {
      {"rustik", testing_support::run({RUSTIK}, with_input)},
      {"abctally", testing_support::run({ABCTALLY, file})},
      {"wordsift", testing_support::run({WORDSIFT, file})}};
  for (const auto& [program, result] : runs) {
    const std::string page = joined(MAN_PAGES "/" + program + ".1");
    const std::size_t from = page.find(".SH \"TEXT MODE\"");
    ASSERT_NE(from, std::string::npos) << program << ".1 has no TEXT MODE section";
    const std::string section = page.substr(from, page.find(".SH", from + 1) - from);
    EXPECT_EQ(section.find("CR CR LF") != std::string::npos, result.out.find("\r\r\n") != std::string::npos)
        << program << ".1's TEXT MODE: " << section << "\noutput: " << testing_support::visible(result.out);
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(texts, examples, ::testing::ValuesIn(texts()), [](const auto& info) {
  std::string name = std::filesystem::path(info.param.path).filename().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
