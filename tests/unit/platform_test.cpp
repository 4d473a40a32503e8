// Text-mode and binary streams over real files and handles of the system,
// with tiny blocks so that every boundary case is met; the same tests on
// every system the tests are built for.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "input.h"
#include "output.h"
#include "process.h"
#include "system_files.h"
#include "temp_dir.h"
#include "text.h"

namespace {

using namespace std::string_literals;
using testing_support::system_file;
using testing_support::temp_dir;

// Everything the file at path holds now.
std::string file_content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file to write through a platform stream, and read back.
struct written_file {
  temp_dir dir;
  std::string path = dir.path() + "/written";
  system_file file = testing_support::open_for_writing(path);
  platform::stream to{file.handle()};

  std::string content() const { return file_content(path); }
};

template <typename Input>
std::string read_all(std::string_view content, std::size_t block_size, platform::read_status* ended = nullptr) {
  temp_dir dir;
  platform::file from = platform::file::open_for_reading(dir.write("content", content));
  EXPECT_TRUE(from.is_open());
  Input in(from, block_size);
  std::string got;
  platform::read_result r;
  while ((r = in.next()).status == platform::read_status::data) {
    EXPECT_FALSE(r.bytes.empty());
    got.append(r.bytes.data(), r.bytes.size());
  }
  if (ended) *ended = r.status;
  EXPECT_EQ(in.next().status, r.status) << "the end must stay the end";
  return got;
}

struct text_case {
  const char* name;
  std::string raw;
  std::string text;
};

const text_case text_cases[] = {
    {"plain", "abc\ndef\n", "abc\ndef\n"},
    {"crlf_line_ends", "abc\r\ndef\r\n", "abc\ndef\n"},
    {"cr_anywhere", "\ra\rb\r\r\rc\r", "abc"},
    {"only_carriage_returns", "\r\r\r\r\r\r\r\r\r", ""},
    {"empty", "", ""},
    {"ctrl_z_first", "\x1A" "abc", ""},
    {"ctrl_z_middle", "ab\x1A" "cd\x1A" "ef", "ab"},
    {"ctrl_z_last", "abc\x1A", "abc"},
    {"cr_before_ctrl_z", "ab\r\x1A\r", "ab"},
    {"other_bytes_kept", "\x00\xFF\x7F\t\x1B"s, "\x00\xFF\x7F\t\x1B"s},
};

class text_input_blocks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(text_input_blocks, drops_carriage_returns_and_stops_at_ctrl_z) {
  for (const text_case& c : text_cases)
    EXPECT_EQ(read_all<platform::text_input>(c.raw, GetParam()), c.text) << c.name;
}

TEST_P(text_input_blocks, binary_input_keeps_every_byte) {
  for (const text_case& c : text_cases) EXPECT_EQ(read_all<platform::binary_input>(c.raw, GetParam()), c.raw) << c.name;
}

INSTANTIATE_TEST_SUITE_P(block_sizes, text_input_blocks, ::testing::Values(1, 2, 3, 4, 7, 4096));

TEST(text_input, carriage_return_at_every_block_boundary) {
  std::string raw, text;
  for (int i = 0; i < 200; ++i) {
    raw += "ab\r\n";
    text += "ab\n";
  }
  for (std::size_t block = 1; block <= 9; ++block) EXPECT_EQ(read_all<platform::text_input>(raw, block), text) << block;
}

TEST(text_input, ctrl_z_stops_reading_the_file) {
  temp_dir dir;
  platform::file from = platform::file::open_for_reading(dir.write("content", "abc\x1A" "defghijklmnop"));
  platform::text_input in(from, 4);
  EXPECT_EQ(std::string(in.next().bytes.data(), 3), "abc");
  EXPECT_EQ(in.next().status, platform::read_status::end);
  char rest[4];
  platform::system::transfer t = from.read(rest);
  EXPECT_EQ(std::string(rest, t.bytes), "defg") << "nothing behind the Ctrl-Z is read";
}

TEST(input, read_error_is_told_apart_from_the_end) {
  temp_dir dir;
  system_file directory = testing_support::directory_to_read(dir.path());
  platform::stream from(directory.handle());
  for (platform::read_result r : {platform::text_input(from).next(), platform::binary_input(from).next()}) {
    EXPECT_EQ(r.status, platform::read_status::error);
    EXPECT_EQ(r.error, directory.failure());
  }
  platform::read_status ended;
  read_all<platform::text_input>("", 8, &ended);
  EXPECT_EQ(ended, platform::read_status::end);
}

TEST(drop_carriage_returns, compacts_in_place) {
  std::string s = "\r\rx\r\ry\r";
  EXPECT_EQ(s.substr(0, platform::drop_carriage_returns(s)), "xy");
}

struct output_case {
  const char* name;
  std::string written;
  std::string stored;
};

TEST(text_output, line_feeds_become_cr_lf_and_nothing_else_changes) {
  const output_case cases[] = {
      {"line", "abc\n", "abc\r\n"},
      {"empty_lines", "\n\n", "\r\n\r\n"},
      {"lone_cr_kept", "a\rb", "a\rb"},
      {"cr_before_lf", "\r\n", "\r\r\n"},
      {"no_line_end", "abc", "abc"},
      {"binary_bytes", "\x00\xFF\x1A"s, "\x00\xFF\x1A"s},
  };
  for (std::size_t block : {1, 2, 3, 512, 65536}) {
    for (const output_case& c : cases) {
      written_file file;
      platform::text_output out(file.to, block);
      out.write(c.written);
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(file.content(), c.stored) << c.name << " block " << block;
    }
  }
}

TEST(expand_line_feeds, agrees_with_a_byte_loop_wherever_the_line_feeds_fall) {
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 200, 'x');
    const unsigned spacing = 1 + round % 40;  // from every byte an LF to one in forty
    for (char& c : text) c = random() % spacing == 0 ? '\n' : static_cast<char>(random());
    std::string expected;
    for (char c : text) expected += c == '\n' ? "\r\n" : std::string(1, c);
    std::string out(2 * text.size() + 32, '\0');
    out.resize(platform::expand_line_feeds(text, out.data()));
    ASSERT_EQ(out, expected) << "round " << round;
  }
}

TEST(text_output, writes_whole_blocks_until_flushed) {
  written_file file;
  platform::text_output out(file.to, 512);
  out.write(std::string(300, 'a'));
  EXPECT_EQ(file.content().size(), 0u);
  out.write(std::string(300, '\n'));  // 600 bytes once expanded
  EXPECT_EQ(file.content().size(), 512u);
  out.write(std::string(2000, 'b'));
  EXPECT_EQ(file.content().size(), 2560u);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(file.content().size(), 2900u);
}

TEST(text_output, raw_bytes_go_out_unchanged_small_ones_in_whole_blocks) {
  for (std::size_t block : {4, 64, 512}) {
    written_file file;
    platform::text_output out(file.to, block);
    std::string expected;
    for (int round = 0; round < 50; ++round) {
      // Small pieces, less than half a block each: gathered into whole blocks.
      std::string piece(static_cast<std::size_t>(round % (block / 2 - 1)), static_cast<char>('a' + round % 26));
      piece += "\r";
      out.write_raw(piece);
      expected += piece;
      if (round % 7 == 0) {
        out.write("x\n");  // mixed with expanded text, in order
        expected += "x\r\n";
      }
      EXPECT_EQ(file.content().size() % block, 0u) << "only whole blocks before a flush";
    }
    // A large piece behind what is waiting: the gathered block goes out
    // first, then the rest of the piece; a large piece with nothing waiting
    // goes out at once.
    for (std::size_t size : {block * 3 + 1, block / 2}) {
      std::string piece(size, 'L');
      out.write_raw(piece);
      expected += piece;
    }
    EXPECT_EQ(file.content(), expected) << "block " << block << ": all written before the flush";
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(file.content(), expected) << "block " << block;
  }
}

// What each delivery has written after one small write, before any flush:
// a file gets nothing until a whole block is full, unless told to take
// every write at once.
TEST(text_output, delivery_to_a_file) {
  const struct {
    platform::delivery when;
    std::string before_flush;
  } cases[] = {
      {platform::delivery::in_blocks, ""},
      {platform::delivery::at_once_on_terminal, ""},  // a file is no terminal
      {platform::delivery::at_once, "ab\r\n"},
  };
  for (const auto& c : cases) {
    written_file file;
    platform::text_output out(file.to, c.when, 512);
    out.write("ab\n");
    EXPECT_EQ(file.content(), c.before_flush) << static_cast<int>(c.when);
    out.write_raw("cd");
    EXPECT_EQ(file.content(), c.before_flush.empty() ? "" : "ab\r\ncd") << static_cast<int>(c.when);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(file.content(), "ab\r\ncd");
  }
}

// A stream left unflushed writes what it holds as it goes, whatever way the
// program leaves; one flushed has nothing more to write.
TEST(text_output, what_is_left_unflushed_goes_out_when_the_stream_goes) {
  written_file file;
  {
    platform::text_output out(file.to, 512);
    out.write("all that was written\n");
    out.write_raw("and raw");
    EXPECT_EQ(file.content(), "");
  }
  EXPECT_EQ(file.content(), "all that was written\r\nand raw");
  {
    platform::text_output out(file.to, 512);
    out.write("once");
    ASSERT_TRUE(out.flush());
  }
  EXPECT_EQ(file.content(), "all that was written\r\nand rawonce");
}

#if !defined(_WIN32)
// A pseudo-terminal in raw mode: what is written to its terminal side can
// be read back unchanged from the other side, once it is there.
class pseudo_terminal {
 public:
  pseudo_terminal() {
    controller_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0 || ::grantpt(controller_) != 0 || ::unlockpt(controller_) != 0) return;
    terminal_ = ::open(::ptsname(controller_), O_RDWR | O_NOCTTY);
    termios mode{};
    if (terminal_ >= 0 && ::tcgetattr(terminal_, &mode) == 0) {
      ::cfmakeraw(&mode);
      ::tcsetattr(terminal_, TCSANOW, &mode);
    }
  }
  ~pseudo_terminal() {
    if (terminal_ >= 0) ::close(terminal_);
    if (controller_ >= 0) ::close(controller_);
  }
  pseudo_terminal(const pseudo_terminal&) = delete;
  pseudo_terminal& operator=(const pseudo_terminal&) = delete;

  platform::system::handle handle() const { return terminal_; }
  // What has reached the terminal so far.
  std::string arrived() {
    pollfd ready{controller_, POLLIN, 0};
    while (::poll(&ready, 1, 100) == 1) {
      char bytes[256];
      ssize_t n = ::read(controller_, bytes, sizeof bytes);
      if (n <= 0) break;
      arrived_.append(bytes, static_cast<std::size_t>(n));
    }
    return arrived_;
  }

 private:
  int controller_ = -1, terminal_ = -1;
  std::string arrived_;
};

TEST(text_output, at_once_on_a_terminal) {
  pseudo_terminal terminal;
  ASSERT_GE(terminal.handle(), 0);
  platform::stream to(terminal.handle());
  ASSERT_TRUE(to.is_terminal());
  platform::text_output out(to, platform::delivery::at_once_on_terminal, 512);
  out.write("typed\n");
  EXPECT_EQ(terminal.arrived(), "typed\r\n");
  out.write_raw("raw");
  EXPECT_EQ(terminal.arrived(), "typed\r\nraw");
  platform::text_output blocks(to, platform::delivery::in_blocks, 512);
  blocks.write("held");
  EXPECT_EQ(terminal.arrived(), "typed\r\nraw") << "in blocks, a terminal waits for the flush too";
  ASSERT_TRUE(blocks.flush());
  EXPECT_EQ(terminal.arrived(), "typed\r\nrawheld");
}

// On a terminal a name's control bytes become '?': C0 and DEL, a C1 byte
// that is no part of a UTF-8 character (which a terminal in 8-bit mode
// obeys), and the UTF-8 form of a C1 control; every other character's
// bytes stay, those 0x80 to 0x9F inside a character too. Into a file, all
// as it is.
TEST(displayable, masks_what_a_terminal_would_obey) {
  pseudo_terminal terminal;
  ASSERT_GE(terminal.handle(), 0);
  const platform::stream to(terminal.handle());
  const struct {
    const char* name;
    std::string text, shown;
  } cases[] = {
      {"c0_and_del", "a\x1b[31m\x07\x7f\x01", "a?[31m???"},
      {"stray_c1", "x\x9b" "31m\x80\x9f", "x?31m??"},
      {"utf8_c1", "x\xc2\x9b" "31m", "x??31m"},
      {"utf8_letters_with_bytes_of_that_range", "\xc3\x84rger \xd1\x9b \xe2\x80\x94 \xf0\x9f\x98\x80",
       "\xc3\x84rger \xd1\x9b \xe2\x80\x94 \xf0\x9f\x98\x80"},
      {"latin1_letters_kept", "caf\xe9 \xff", "caf\xe9 \xff"},
      {"cut_or_overlong_utf8", "\xc3 \xe2\x80 \xc0\x9b \xed\xa0\x80", "\xc3 \xe2? \xc0? \xed\xa0?"},
  };
  for (const auto& c : cases) EXPECT_EQ(testing_support::visible(platform::displayable(c.text, to)), testing_support::visible(c.shown)) << c.name;
  temp_dir dir;
  system_file file = testing_support::open_for_writing(dir.path() + "/names");
  const platform::stream into_file(file.handle());
  for (const auto& c : cases) EXPECT_EQ(platform::displayable(c.text, into_file), c.text) << c.name;
}
#endif

TEST(text_output, write_error_is_reported) {
  system_file full = testing_support::unwritable();
  ASSERT_NE(full.handle(), platform::system::no_handle);
  platform::stream to(full.handle());
  platform::text_output out(to, 16);
  out.write("short\n");
  EXPECT_FALSE(out.failed()) << "nothing written yet";
  out.write(std::string(100, 'x'));
  EXPECT_TRUE(out.failed());
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), full.failure());
}

TEST(program_path, is_the_absolute_path_of_the_executable) {
  const std::string path = platform::program_path("fallback");
  const std::filesystem::path executable(path);
  EXPECT_TRUE(executable.is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::is_regular_file(executable)) << path;
#if defined(_WIN32)
  EXPECT_EQ(executable.filename().string(), "platform_test.exe");
  EXPECT_EQ(path.substr(1, 2), ":\\") << "a drive letter's path";
#else
  EXPECT_EQ(path, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(path.front(), '/');
#endif
}

TEST(files, are_no_terminals_and_never_keep_a_read_waiting) {
  temp_dir dir;
  platform::file file = platform::file::open_for_reading(dir.write("content", "x"));
  EXPECT_FALSE(file.is_terminal());
  EXPECT_TRUE(file.input_waiting());
}

#if !defined(_WIN32)
// What a file knows from its start, a pipe is asked each time.
TEST(pipes, keep_a_read_waiting_until_a_byte_is_there) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  platform::stream from(ends[0]);
  EXPECT_FALSE(from.input_waiting());
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  EXPECT_TRUE(from.input_waiting());
  ::close(ends[0]);
  ::close(ends[1]);
}
#endif

#if defined(_WIN32)
// A name that no argument gave is read in the console's code page: é is
// 0x82 in 437 and 850, the OEM code pages of English and western European
// Windows (and of wine as the tests run it).
TEST(files, a_name_in_the_code_page_opens_the_file_of_that_name) {
  temp_dir dir;
  std::ofstream(std::filesystem::path(dir.path()) / L"caf\u00e9.txt") << "x";
  EXPECT_TRUE(platform::file::open_for_reading(dir.path() + "/caf\x82.txt").is_open());
  EXPECT_FALSE(platform::file::open_for_reading(dir.path() + "/caf\xC3\xA9.txt").is_open()) << "not UTF-8";
}
#endif

TEST(error_text, is_the_system_sentence_without_a_line_end_or_full_stop) {
  temp_dir dir;
  platform::file missing = platform::file::open_for_reading(dir.path() + "/no such file");
  ASSERT_FALSE(missing.is_open());
  ASSERT_NE(missing.error(), platform::system::error_code());
  const std::string text = platform::error_text(missing.error());
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '.') << text;
}

}  // namespace
