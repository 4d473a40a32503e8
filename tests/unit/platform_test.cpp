// Text-mode and binary streams over real descriptors, with tiny blocks so
// that every boundary case is met.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "input.h"
#include "output.h"
#include "process.h"

namespace {

using namespace std::string_literals;

// A descriptor that reads back exactly these bytes.
int fd_holding(std::string_view content) {
  int fd = ::memfd_create("platform-test", MFD_CLOEXEC);
  EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string file_content(int fd) {
  std::string content;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(n));
  return content;
}

template <typename Input>
std::string read_all(std::string_view content, std::size_t block_size, platform::read_status* ended = nullptr) {
  int fd = fd_holding(content);
  platform::stream from(fd);
  Input in(from, block_size);
  std::string got;
  platform::read_result r;
  while ((r = in.next()).status == platform::read_status::data) {
    EXPECT_FALSE(r.bytes.empty());
    got.append(r.bytes.data(), r.bytes.size());
  }
  if (ended) *ended = r.status;
  EXPECT_EQ(in.next().status, r.status) << "the end must stay the end";
  ::close(fd);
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

TEST(text_input, ctrl_z_stops_reading_the_descriptor) {
  int fd = fd_holding("abc\x1A" "defghijklmnop");
  platform::stream from(fd);
  platform::text_input in(from, 4);
  EXPECT_EQ(std::string(in.next().bytes.data(), 3), "abc");
  EXPECT_EQ(in.next().status, platform::read_status::end);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 4) << "nothing behind the Ctrl-Z is read";
  ::close(fd);
}

TEST(input, read_error_is_told_apart_from_the_end) {
  int dir = ::open("/", O_RDONLY | O_DIRECTORY);
  platform::stream from(dir);
  for (platform::read_result r : {platform::text_input(from).next(), platform::binary_input(from).next()}) {
    EXPECT_EQ(r.status, platform::read_status::error);
    EXPECT_EQ(r.error, EISDIR);
  }
  ::close(dir);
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
      int fd = fd_holding("");
      platform::stream to(fd);
      platform::text_output out(to, block);
      out.write(c.written);
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(file_content(fd), c.stored) << c.name << " block " << block;
      ::close(fd);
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
  int fd = fd_holding("");
  platform::stream to(fd);
  platform::text_output out(to, 512);
  out.write(std::string(300, 'a'));
  EXPECT_EQ(file_content(fd).size(), 0u);
  out.write(std::string(300, '\n'));  // 600 bytes once expanded
  EXPECT_EQ(file_content(fd).size(), 512u);
  out.write(std::string(2000, 'b'));
  EXPECT_EQ(file_content(fd).size(), 2560u);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(file_content(fd).size(), 2900u);
  ::close(fd);
}

TEST(text_output, raw_bytes_go_out_unchanged_in_whole_blocks) {
  for (std::size_t block : {1, 3, 512}) {
    int fd = fd_holding("");
    platform::stream to(fd);
    platform::text_output out(to, block);
    std::string expected;
    for (int round = 0; round < 50; ++round) {
      std::string piece(static_cast<std::size_t>(round * 37 % 1200), static_cast<char>('a' + round % 26));
      piece += "\r\n";
      out.write_raw(piece);
      expected += piece;
      if (round % 7 == 0) {
        out.write("x\n");  // mixed with expanded text, in order
        expected += "x\r\n";
      }
      EXPECT_EQ(file_content(fd).size() % block, 0u) << "only whole blocks before a flush";
    }
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(file_content(fd), expected) << "block " << block;
    ::close(fd);
  }
}

TEST(text_output, write_error_is_reported) {
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  platform::stream to(full);
  platform::text_output out(to, 16);
  out.write("short\n");
  EXPECT_FALSE(out.failed()) << "nothing written yet";
  out.write(std::string(100, 'x'));
  EXPECT_TRUE(out.failed());
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  ::close(full);
}

TEST(program_path, is_the_absolute_path_of_the_executable) {
  std::string path = platform::program_path("fallback");
  char real[4096];
  ssize_t n = ::readlink("/proc/self/exe", real, sizeof real);
  ASSERT_GT(n, 0);
  EXPECT_EQ(path, std::string(real, static_cast<std::size_t>(n)));
  EXPECT_EQ(path.front(), '/');
}

}  // namespace
