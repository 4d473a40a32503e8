// The example sessions of the DOS manuals and of the DOS README, each
// command run by DOSBox's shell on a cleared screen, and the screen it then
// shows compared with what the text shows (examples.h). A text's sessions
// run in one folder, one after another, as a reader would try them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dos_session.h"
#include "examples.h"

namespace dos_tests {
namespace {

using testing_support::example_session;
using testing_support::text_kind;

struct text {
  std::string path;
  text_kind kind;
  std::string folder;  // its step's, under C:\T
};
void PrintTo(const text& t, std::ostream* out) { *out << t.path; }

std::vector<text> texts() {
  return {{DOS_PAGES "/rustik.1", text_kind::man_page, "XRUSTIK"},
          {DOS_PAGES "/abctally.1", text_kind::man_page, "XTALLY"},
          {DOS_PAGES "/wordsift.1", text_kind::man_page, "XSIFT"},
          {SOURCE_DIR "/man/dos/README.TXT", text_kind::plain, "XREADME"}};
}

constexpr std::string_view prompt = "C:\\>";

// Where the screen after a text's n-th command (from 1) is copied to.
std::string screen_file(std::size_t n) { return "_S" + std::to_string(n) + ".BIN"; }

// A batch file's line: % doubled, as a typed command has it once.
std::string batch_line(const std::string& command) {
  std::string line;
  for (char c : command) line += c == '%' ? std::string("%%") : std::string(1, c);
  return line;
}

}  // namespace

std::vector<step> example_steps() {
  std::vector<step> steps;
  for (const text& t : texts()) {
    // The programs by their names, as an installed package has them.
    step s = new_step(t.folder, {}, {"PATH C:\\;Z:\\"});
    s.command_line = t.path;
    std::size_t n = 0;
    for (const example_session& session : testing_support::example_sessions(t.path, t.kind, prompt)) {
      if (!session.problem.empty()) s.problem = session.problem;
      for (const auto& c : session.commands) {
        s.commands.push_back("cls");
        s.commands.push_back(batch_line(c.command));
        s.commands.push_back(test_tool() + " SCREEN " + screen_file(++n));
      }
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

namespace {

class dos_examples : public ::testing::TestWithParam<text> {};

TEST_P(dos_examples, show_what_their_commands_show) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  const text& t = GetParam();
  ASSERT_TRUE(session.result(t.folder).ran) << t.path;
  std::size_t n = 0;
  for (const example_session& example : testing_support::example_sessions(t.path, t.kind, prompt)) {
    for (const auto& c : example.commands) {
      std::ifstream in(session.drive() / "T" / t.folder / screen_file(++n), std::ios::binary);
      const screen shown = screen::from_dump(std::string(std::istreambuf_iterator<char>(in), {}));
      const auto rows = testing_support::shown_rows({shown.text.begin(), shown.text.end()});
      EXPECT_EQ(testing_support::numbered(rows), testing_support::numbered(c.shown)) << example.where << ": " << c.command;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(texts, dos_examples, ::testing::ValuesIn(texts()),
                         [](const auto& info) { return info.param.folder; });

}  // namespace
}  // namespace dos_tests
