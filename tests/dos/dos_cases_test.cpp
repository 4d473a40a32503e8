// The DOS programs in DOSBox: the shared table of end-to-end cases, byte for
// byte, and what abctally and rustik show on the PC's screen.
//
// DOSBox starts once for everything. A generated batch file runs each step
// in a folder of its own: the program with its standard input from a file
// and its standard output to a file, an IF ERRORLEVEL ladder that writes
// the exit code to files, and DOSTEST SCREEN (tests/dos/dos_test_tool.cpp),
// which copies the text screen and the cursor to a file. DOSBox's shell
// cannot redirect standard error: what goes there is checked on the screen
// instead, which is cleared before each step.
//
//   DOSTEXT_DOS_PROGRAMS=build-dos dos_cases_test   (make test-dos)
// With DOSTEXT_DOS_KEEP=DIR the drive, its batch file and what every step
// left behind are made in DIR (emptied first) and kept there.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "program_cases.h"
#include "run.h"

namespace program_cases {
// Test names show the case by its name alone.
void PrintTo(const program_case& c, std::ostream* out) { *out << c.name; }
}  // namespace program_cases

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using program_cases::program;
using program_cases::program_case;
using testing_support::visible;

constexpr int columns = 80, rows = 25;
constexpr std::size_t longest_tail = 126;  // what the PSP holds, less its CR

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// What a person sees: 25 rows of text (trailing blanks dropped), the
// attributes of all cells, and the cursor, counted from 1.
struct screen {
  std::array<std::string, rows> text;
  std::string attributes;  // 2000 bytes
  std::pair<int, int> cursor{1, 1};  // column, row

  static screen from_dump(const std::string& dump) {
    screen s;
    if (dump.size() != columns * rows * 2 + 2) return s;
    for (int r = 0; r < rows; ++r) {
      std::string line;
      for (int c = 0; c < columns; ++c) {
        line += dump[2 * (r * columns + c)];
        s.attributes += dump[2 * (r * columns + c) + 1];
      }
      s.text[r] = line.substr(0, line.find_last_not_of(" \0"s) + 1);
    }
    s.cursor = {static_cast<unsigned char>(dump[columns * rows * 2]) + 1,
                static_cast<unsigned char>(dump[columns * rows * 2 + 1]) + 1};
    return s;
  }

  // The screen after text was written on a blank one from the top-left, as
  // DOS's console shows it: CR to the row's start, LF to the next row,
  // other bytes in the cell, wrapping at the right margin.
  static screen showing(std::string_view written) {
    screen s;
    int column = 0, row = 0;
    auto next_row = [&] {
      if (++row == rows) {
        std::move(s.text.begin() + 1, s.text.end(), s.text.begin());
        s.text.back().clear();
        row = rows - 1;
      }
    };
    for (char ch : written) {
      if (ch == '\r') {
        column = 0;
      } else if (ch == '\n') {
        next_row();
      } else {
        std::string& line = s.text[row];
        if (line.size() <= static_cast<std::size_t>(column)) line.resize(column + 1, ' ');
        line[column] = ch;
        if (++column == columns) {
          column = 0;
          next_row();
        }
      }
    }
    for (std::string& line : s.text) line = line.substr(0, line.find_last_not_of(' ') + 1);
    s.cursor = {column + 1, row + 1};
    return s;
  }

  std::string rows_text() const {
    std::string all;
    for (int r = 0; r < rows; ++r) all += std::to_string(r + 1) + "|" + text[r] + "\n";
    return all;
  }
};

// One step of the batch: files to make in its folder and the commands to
// run there; what it left behind once DOSBox has run.
struct step {
  std::string folder;  // under C:\T
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> commands;
  std::string command_line;  // the program's command line, for messages

  std::string out;        // _STDOUT.TXT
  int exit_code = -1;     // as recorded_exit_code() gives it
  screen shown;           // after the step
  bool ran = false;
};

step new_step(std::string folder, std::vector<std::pair<std::string, std::string>> files,
              std::vector<std::string> commands) {
  step s;
  s.folder = std::move(folder);
  s.files = std::move(files);
  s.commands = std::move(commands);
  return s;
}

// The ladder: IF ERRORLEVEL n holds for codes of n and more. The shell
// opens a line's redirection before it looks at the IF, so each code gets a
// file of its own (_EXITn.TXT; X for 10 to 254, FF for 255), and only the
// one whose condition held has anything in it.
std::vector<std::string> exit_code_ladder() {
  std::vector<std::string> lines = {"if not errorlevel 1 echo x >_EXIT0.TXT"};
  for (int code = 1; code <= 9; ++code)
    lines.push_back("if errorlevel " + std::to_string(code) + " if not errorlevel " + std::to_string(code + 1) +
                    " echo x >_EXIT" + std::to_string(code) + ".TXT");
  lines.push_back("if errorlevel 10 if not errorlevel 255 echo x >_EXITX.TXT");
  lines.push_back("if errorlevel 255 echo x >_EXITFF.TXT");
  return lines;
}

// -1 when no code was recorded, -2 for one from 10 to 254.
int recorded_exit_code(const fs::path& folder) {
  int code = -1;
  for (int n = 0; n <= 9; ++n)
    if (!read_file(folder / ("_EXIT" + std::to_string(n) + ".TXT")).empty()) code = n;
  if (!read_file(folder / "_EXITX.TXT").empty()) code = -2;
  if (!read_file(folder / "_EXITFF.TXT").empty()) code = 255;
  return code;
}

// An argument as DOSBox's shell passes it on: quoted when empty or holding
// blanks. What the shell would take for its own (redirections, pipes,
// quotes) cannot be passed: such a case must leave DOS out of its systems.
std::string quoted(const std::string& argument, std::string& problem) {
  if (argument.find_first_of("<>|\"") != std::string::npos) problem = "the shell cannot pass " + argument;
  std::string escaped;
  for (char c : argument) escaped += c == '%' ? std::string("%%") : std::string(1, c);  // a batch file's %
  if (argument.empty() || argument.find_first_of(" \t") != std::string::npos) return "\"" + escaped + "\"";
  return escaped;
}

class dos_session {
 public:
  // Every step, run in one start of DOSBox the first time it is asked for.
  static dos_session& get() {
    static std::unique_ptr<dos_session> session = [] {
      auto s = std::make_unique<dos_session>();
      s->prepare();
      return s;
    }();
    return *session;
  }

  // What a step left behind; one that never ran (ran is false) when the
  // session could not be prepared.
  const step& result(const std::string& folder) const {
    static const step none;
    auto at = index_.find(folder);
    return at == index_.end() ? none : steps_[at->second];
  }
  // The folder a case of the table ran in.
  std::string folder_of(const program_case& c) const {
    auto at = table_folders_.find(case_key(c));
    return at == table_folders_.end() ? "" : at->second;
  }
  const std::string& problem() const { return problem_; }
  std::string program_path(program which) const { return "C:\\" + image(which); }
  std::string image(program which) const { return images_[static_cast<int>(which)]; }
  std::string tool() const { return "C:\\" + images_[3]; }  // DOSTEST
  double seconds() const { return seconds_; }

 private:
  void add(step s) {
    index_[s.folder] = steps_.size();
    steps_.push_back(std::move(s));
  }

  // The program's command: standard input from _STDIN.TXT (empty when the
  // case has none: DOSBox's NUL never ends), standard output to a file.
  std::string program_command(program which, const std::vector<std::string>& args, bool redirect_output,
                              std::string& line) {
    std::string tail, problem;
    for (const std::string& a : args) tail += " " + quoted(a, problem);
    if (tail.size() > longest_tail) problem = "a command tail over " + std::to_string(longest_tail) + " bytes";
    line = "C:\\" + image(which) + tail;
    if (!problem.empty() && problem_.empty())  // a case of the table that DOS cannot run
      problem_ = line + ": " + problem + " (leave dos_system out of the case's systems)";
    return line + " <_STDIN.TXT" + (redirect_output ? " >_STDOUT.TXT" : "");
  }

  static std::string case_key(const program_case& c) { return std::to_string(static_cast<int>(c.which)) + c.name; }

  step table_step(const program_case& c, std::size_t number) {
    step s;
    s.folder = "C" + std::to_string(number);
    table_folders_[case_key(c)] = s.folder;
    s.files = c.files;
    s.files.emplace_back("_STDIN.TXT", c.input);
    s.commands = {"cls", program_command(c.which, c.args, true, s.command_line)};
    return s;
  }

  void add_screen_steps() {
    // abctally's usage screen and its open failure, on a screen with text on it.
    step usage = new_step("USAGE", {{"_STDIN.TXT", ""}}, {"cls", "echo left over"});
    usage.commands.push_back(program_command(program::abctally, {}, false, usage.command_line));
    add(usage);
    step failure = new_step("NOFILE", {{"_STDIN.TXT", ""}}, {"cls", "echo left over", "echo left over"});
    failure.commands.push_back(program_command(program::abctally, {"nosuch.txt"}, false, failure.command_line));
    add(failure);
    // The chart on the screen, started on a cell of bright yellow on blue, blinking.
    step chart = new_step("CHART", {{"_STDIN.TXT", ""}, {"notes.txt", "bbbbb ddddd\n"}}, {"cls", tool() + " COLOUR 9E"});
    chart.commands.push_back(program_command(program::abctally, {"notes.txt"}, false, chart.command_line));
    add(chart);
    // The same chart with its output in a file: the indicator in the corner,
    // then the screen cleared for a chart that went elsewhere.
    step corner = new_step("CORNER", {{"_STDIN.TXT", ""}, {"notes.txt", std::string(5000, 'a')}}, {"cls"});
    corner.commands.push_back(program_command(program::abctally, {"notes.txt"}, true, corner.command_line));
    add(corner);
    // rustik typed at: each line answered when it is entered, Ctrl-Z ends.
    step typed = new_step("TYPED", {}, {"cls", tool() + " KEYS it is^Mgoing^M^Z^M"});
    typed.command_line = "C:\\" + image(program::rustik);
    typed.commands.push_back(typed.command_line);
    add(typed);
    // The program's path is the full one, however it was typed.
    step started = new_step("STARTED", {{"_STDIN.TXT", ""}}, {"cls"});
    std::string name = image(program::rustik);
    started.command_line = "..\\..\\" + name.substr(0, name.find('.')) + " /w";
    for (char& ch : started.command_line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    started.commands.push_back(started.command_line + " <_STDIN.TXT >_STDOUT.TXT");
    add(started);
  }

  void prepare() {
    if (const char* keep = std::getenv("DOSTEXT_DOS_KEEP")) {
      fs::remove_all(keep);
      fs::create_directories(keep);
      root_ = fs::absolute(keep).string();
    } else {
      root_ = dir_.path();
    }
    const char* programs = std::getenv("DOSTEXT_DOS_PROGRAMS");
    if (programs == nullptr || !fs::is_directory(programs)) {
      problem_ = "DOSTEXT_DOS_PROGRAMS must name the folder of the DOS programs (make test-dos)";
      return;
    }
    fs::create_directories(fs::path(root_) / "C");
    const char* names[] = {"RUSTIK", "ABCTALLY", "WORDSIFT", "DOSTEST"};
    for (int i = 0; i < 4; ++i) {
      for (const char* extension : {".COM", ".EXE"})
        if (fs::exists(fs::path(programs) / (std::string(names[i]) + extension))) images_[i] = names[i] + std::string(extension);
      if (images_[i].empty()) {
        problem_ = std::string("no ") + names[i] + ".COM or .EXE in " + programs;
        return;
      }
      fs::copy_file(fs::path(programs) / images_[i], fs::path(root_) / "C" / images_[i]);
    }

    std::size_t number = 0;
    for (const program_case& c : program_cases::all())
      if (c.systems & program_cases::dos_system) add(table_step(c, ++number));
    add_screen_steps();
    if (!problem_.empty()) return;

    std::string batch = "@echo off\r\n";
    for (const step& s : steps_) {
      const fs::path folder = fs::path(root_) / "C" / "T" / s.folder;
      fs::create_directories(folder);
      for (const auto& [name, content] : s.files) write_file(folder / name, content);
      batch += "cd \\T\\" + s.folder + "\r\n";
      for (const std::string& command : s.commands) batch += command + "\r\n";
      for (const std::string& line : exit_code_ladder()) batch += line + "\r\n";
      batch += tool() + " SCREEN _SCREEN.BIN\r\n";
    }
    batch += "cd \\\r\necho done >DONE.TXT\r\n";
    write_file(fs::path(root_) / "C" / "RUN.BAT", batch);

    // The settings that work headless: SDL's dummy drivers, the dynamic
    // core at full speed, no sound; a home of its own for DOSBox's files.
    write_file(fs::path(root_) / "dosbox.conf",
               "[cpu]\ncore=dynamic\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n");
    std::string dosbox = find_on_path("dosbox");
    if (dosbox.empty()) {
      problem_ = "dosbox is not installed (tools/install-deps dos)";
      return;
    }
    testing_support::run_options options;
    options.env = {"HOME=" + root_, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    const auto started = std::chrono::steady_clock::now();
    // Nothing may wait for the keyboard; the timeout ends DOSBox if something
    // does (a whole run takes a few seconds).
    auto r = testing_support::run({"/usr/bin/timeout", "-k", "5", "120", dosbox, "-conf", root_ + "/dosbox.conf",
                                   "-c", "mount c \"" + root_ + "/C\"", "-c", "c:", "-c", "call RUN.BAT", "-c",
                                   "exit"},
                                  options);
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!fs::exists(fs::path(root_) / "C" / "DONE.TXT")) {
      problem_ = "the batch file did not run to its end (exit " + std::to_string(r.exit_code) + "): " + r.out + r.err;
    }
    for (step& s : steps_) collect(s);
  }

  void collect(step& s) {
    const fs::path folder = fs::path(root_) / "C" / "T" / s.folder;
    s.ran = fs::exists(folder / "_SCREEN.BIN");
    s.out = read_file(folder / "_STDOUT.TXT");
    s.exit_code = recorded_exit_code(folder);
    s.shown = screen::from_dump(read_file(folder / "_SCREEN.BIN"));
  }

  static std::string find_on_path(const std::string& name) {
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');)
      if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return {};
  }

  testing_support::temp_dir dir_;
  std::string root_;  // where the drive is made: dir_, or DOSTEXT_DOS_KEEP
  std::vector<step> steps_;
  std::map<std::string, std::size_t> index_;
  std::map<std::string, std::string> table_folders_;
  std::array<std::string, 4> images_;
  std::string problem_;
  double seconds_ = 0;
};

std::string replaced(std::string text, const std::string& program_path) {
  for (std::size_t at; (at = text.find("{PROGRAM}")) != std::string::npos;) text.replace(at, 9, program_path);
  return text;
}

// --- the table -------------------------------------------------------------

std::vector<program_case> dos_cases() {
  std::vector<program_case> here;
  for (const program_case& c : program_cases::all())
    if (c.systems & program_cases::dos_system) here.push_back(c);
  return here;
}

class dos_table : public ::testing::TestWithParam<program_case> {};

TEST_P(dos_table, output_exit_code_and_screen) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  const program_case& c = GetParam();
  const step& s = session.result(session.folder_of(c));
  ASSERT_TRUE(s.ran) << s.command_line;
  const std::string path = session.program_path(c.which);
  EXPECT_EQ(visible(program_cases::with_stamp_hidden(s.out)), visible(replaced(c.out, path))) << s.command_line;
  EXPECT_EQ(s.exit_code, c.exit_code) << s.command_line;
  // Standard error, on the screen. abctally's chart clears the screen it
  // was shown on (the indicator's steps), whether or not the chart went there.
  screen expected = c.which == program::abctally && c.exit_code == 0 ? screen::showing("")
                                                                    : screen::showing(replaced(c.err, path));
  EXPECT_EQ(s.shown.rows_text(), expected.rows_text()) << s.command_line;
  EXPECT_EQ(s.shown.cursor, expected.cursor) << s.command_line;
}

std::string case_name(const ::testing::TestParamInfo<program_case>& info) {
  const char* names[] = {"rustik", "abctally", "wordsift"};
  return std::string(names[static_cast<int>(info.param.which)]) + "_" + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(table, dos_table, ::testing::ValuesIn(dos_cases()), case_name);

// --- the screen ------------------------------------------------------------

const step& screen_step(const std::string& folder) {
  dos_session& session = dos_session::get();
  EXPECT_EQ(session.problem(), "");
  return session.result(folder);
}

// The 13 chart rows of a text holding only b and d, five times each.
std::vector<std::string> b_and_d_rows() {
  const std::string left = "BDACEFGHIJKLM", right = "NOPQRSTUVWXYZ";
  std::vector<std::string> chart_rows;
  for (std::size_t r = 0; r < 13; ++r)
    chart_rows.push_back(std::string(1, left[r]) + " = " + (r < 2 ? "5      " : "0      ") + std::string(22, ' ') +
                         right[r] + " = 0");
  return chart_rows;
}

TEST(dos_screen, usage_screen_on_the_blanked_screen) {
  const step& s = screen_step("USAGE");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 1);
  std::string title = "ABCTALLY.EXE (" + dos_session::get().program_path(program::abctally) + ")";
  const std::array<std::string, 9> lines = {title,
                                            "Displays the letter frequency of any text file.",
                                            "",
                                            "Usage:",
                                            "   ABCTALLY[.EXE] filename",
                                            "",
                                            "",
                                            "Counts A to Z, either case, and ranks them by count.",
                                            "Rebuilt from the DOS original: see its README."};
  screen expected;
  std::copy(lines.begin(), lines.end(), expected.text.begin());
  EXPECT_EQ(s.shown.rows_text(), expected.rows_text());
  EXPECT_EQ(s.shown.cursor, std::make_pair(1, 10));
  // Mode 3 blanks the screen in grey on black.
  EXPECT_EQ(s.shown.attributes, std::string(columns * rows, '\x07'));
}

TEST(dos_screen, open_failure_at_the_top_left_of_the_cleared_screen) {
  const step& s = screen_step("NOFILE");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 1);
  screen expected;
  expected.text[0] = "Cannot open input file nosuch.txt";
  EXPECT_EQ(s.shown.rows_text(), expected.rows_text());
  EXPECT_EQ(s.shown.cursor, std::make_pair(1, 2));
}

TEST(dos_screen, chart_screen_in_the_colours_under_the_cursor_blinking_off) {
  const step& s = screen_step("CHART");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 0);
  screen expected;
  expected.text[0] = "Letter Frequency Chart for notes.txt:";
  auto chart_rows = b_and_d_rows();
  std::copy(chart_rows.begin(), chart_rows.end(), expected.text.begin() + 1);
  expected.text[15] = "Processing complete.";
  EXPECT_EQ(s.shown.rows_text(), expected.rows_text());
  EXPECT_EQ(s.shown.cursor, std::make_pair(1, 17));
  // The cell under the cursor was 9Eh (blinking bright yellow on blue).
  EXPECT_EQ(s.shown.attributes, std::string(columns * rows, '\x1E'));
}

TEST(dos_screen, indicator_in_the_corner_when_output_is_redirected) {
  const step& s = screen_step("CORNER");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.shown.rows_text(), screen::showing("").rows_text());
  EXPECT_EQ(s.shown.cursor, std::make_pair(1, 1));
  const std::string out = s.out;
  EXPECT_TRUE(out.starts_with("Reading file, please wait....\r\nSorting letter frequency data, please wait....\r\n"
                              "Letter Frequency Chart for notes.txt:\r\nA = 5000   "))
      << visible(out);
}

TEST(dos_screen, rustik_answers_each_typed_line_at_once) {
  const step& s = screen_step("TYPED");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 1);
  // DOS echoes what is typed; each answer stands right under its line,
  // written before the next line was read. Ctrl-Z is echoed as ^Z by
  // MS-DOS, as the character itself by DOSBox.
  screen expected;
  expected.text[0] = "it is";
  expected.text[1] = "hit is";
  expected.text[2] = "going";
  expected.text[3] = "gwine";
  expected.text[4] = s.shown.text[4] == "^Z" ? "^Z" : "\x1A";
  EXPECT_EQ(s.shown.rows_text(), expected.rows_text());
  EXPECT_EQ(s.shown.cursor, std::make_pair(1, 6));
}

TEST(dos_screen, program_path_in_full_however_typed) {
  const step& s = screen_step("STARTED");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 2) << s.command_line;
  const std::string first_line = "Word Dump for " + dos_session::get().program_path(program::rustik) + " (";
  EXPECT_TRUE(s.out.starts_with(first_line)) << s.command_line << "\n" << visible(s.out.substr(0, 80));
}

// How long one start of DOSBox for everything took.
TEST(dos_session_time, reported) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  std::cout << "DOSBox ran every step in " << session.seconds() << " s\n";
}

}  // namespace
