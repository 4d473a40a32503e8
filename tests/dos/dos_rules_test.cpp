// What the DOS primitives work out without DOS (platform/dos/dos_rules.h),
// on the host: the command tail as words, the program's path behind the
// environment block, error texts, the tick clock, the video BIOS's
// counting, an .EXE header's memory, and the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dos_rules.h"

namespace {

using namespace std::string_literals;
using platform::system::cursor_position;
namespace dos = platform::dos;

// Copies each word into a std::string, so that nothing returned depends on the local command_line.
// Word 0 is the program, and the words of the tail follow from index 1.
std::vector<std::string> words_of(std::string_view program, std::string_view tail) {
  dos::command_line line;
  dos::split_command_line(program, tail, line);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < line.count; ++i) words.emplace_back(line.words[i]);
  // The entry after the last word has to exist even when the line is full. EXPECT is used because
  // gtest's ASSERT macros need a function returning void.
  EXPECT_EQ(line.words[line.count], nullptr) << "argv ends with a null pointer";
  return words;
}

struct tail_case {
  const char* name;
  std::string tail;
  std::vector<std::string> words;  // after word 0
};

// Only blanks and tabs outside quotes separate words. A quote switches grouping on or off and is
// dropped itself, so a"b c"d becomes the single word ab cd, while a pair of quotes with nothing
// inside still counts as a word. A carriage return ends the tail whatever follows it.
const tail_case tail_cases[] = {
    {"empty", "", {}},
    {"blanks_only", " \t  ", {}},
    {"leading_blank_as_dos_leaves_it", " notes.txt", {"notes.txt"}},
    {"runs_of_blanks_and_tabs", "  a \t b\t\tc  ", {"a", "b", "c"}},
    {"switch_behind_the_name_without_blank", " /w", {"/w"}},
    {"quotes_group_blanks", " \"a b\" c", {"a b", "c"}},
    {"quotes_inside_a_word", " a\"b c\"d e", {"ab cd", "e"}},
    {"empty_quotes_are_an_empty_word", " \"\" x", {"", "x"}},
    {"empty_quotes_last", " x \"\"", {"x", ""}},
    {"unclosed_quote_runs_to_the_end", " \"a b  c", {"a b  c"}},
    {"tab_inside_quotes", " \"a\tb\"", {"a\tb"}},
    {"ends_at_the_carriage_return", " a b\rc d", {"a", "b"}},
    {"high_bytes_and_punctuation_kept", " \xE9t\xE9 -x /? <y", {"\xE9t\xE9", "-x", "/?", "<y"}},
};

TEST(dos_command_line, tails_split_into_words) {
  for (const tail_case& c : tail_cases) {
    std::vector<std::string> expected = {"C:\\RUSTIK.EXE"};
    expected.insert(expected.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(words_of("C:\\RUSTIK.EXE", c.tail), expected) << c.name;
  }
}

// The most words a tail can hold: 64 letters with 63 blanks between them fill the 127 bytes. With
// the program that makes 65 words, and the closing null pointer needs a 66th entry.
TEST(dos_command_line, the_longest_tail_gives_64_words) {
  std::string tail;
  for (int i = 0; i < 64; ++i) tail += i == 0 ? "a" : " a";  // 127 bytes
  ASSERT_EQ(tail.size(), dos::tail_limit);
  auto words = words_of(std::string(dos::path_limit, 'p'), tail);
  ASSERT_EQ(words.size(), 65u);
  EXPECT_EQ(words[0], std::string(dos::path_limit, 'p'));
  EXPECT_EQ(words[64], "a");
}

TEST(dos_command_line, bytes_past_the_limit_are_not_read) {
  // 126 x's and "yz" make 128 bytes: the y is byte 127 and still belongs to the word, the z is one
  // too many.
  std::string tail = std::string(dos::tail_limit - 1, 'x') + "yz";
  auto words = words_of("P", tail);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1], std::string(dos::tail_limit - 1, 'x') + "y");
}

TEST(dos_command_line, quoted_tail_at_full_length_fits) {
  std::string tail(dos::tail_limit, ' ');  // one word of 125 blanks, quoted
  tail.front() = tail.back() = '"';
  auto words = words_of(std::string(300, 'p'), tail);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], std::string(dos::path_limit, 'p')) << "the path is cut to its limit";
  EXPECT_EQ(words[1], std::string(dos::tail_limit - 2, ' '));
}

// Reads through a callback, as the code under test does not see a string. Past the block's end the
// callback gives zeros, so only the limit stops a search that finds no end. The cast keeps bytes
// from 80h up from turning negative.
std::string path_in(const std::string& block, std::size_t limit = 0x8000) {
  return dos::program_path_in_environment(
      [&](std::size_t i) { return i < block.size() ? static_cast<unsigned char>(block[i]) : 0; }, limit);
}

std::optional<std::string> value_in(const std::string& block, std::string_view name) {
  return dos::environment_value(
      [&](std::size_t i) { return i < block.size() ? static_cast<unsigned char>(block[i]) : 0; }, block.size(), name);
}

TEST(dos_environment, variable_by_its_whole_name) {
  // The s suffix keeps the zeros inside the literal. PATHX stands before PATH, so a comparison
  // that stopped at the length of the name would find the wrong string first. P is set but empty,
  // which must differ from a name that is not there.
  const std::string block = "PATHX=no\0PATH=Z:\\\0P=\0TEMP=C:\\T\0\0\x01\0C:\\TEMP=X.EXE\0"s;
  EXPECT_EQ(value_in(block, "PATH"), "Z:\\");
  EXPECT_EQ(value_in(block, "TEMP"), "C:\\T");
  EXPECT_EQ(value_in(block, "P"), "");
  EXPECT_EQ(value_in(block, "PAT"), std::nullopt);
  EXPECT_EQ(value_in(block, "C:\\TEMP"), std::nullopt);  // the path behind the strings is no variable
  EXPECT_EQ(value_in("\0\x01\0C:\\A.EXE\0"s, "PATH"), std::nullopt);
}

TEST(dos_environment, path_behind_the_strings) {
  EXPECT_EQ(path_in("COMSPEC=Z:\\COMMAND.COM\0PATH=Z:\\\0\0\x01\0C:\\RUSTIK.EXE\0junk"s), "C:\\RUSTIK.EXE");
}

TEST(dos_environment, empty_environment_still_has_the_path) {
  // With no strings, a single zero ends the environment, where a block with strings has the last
  // one's zero and one more. The count word, low byte first, comes right after it.
  EXPECT_EQ(path_in("\0\x01\0C:\\T\\ABCTALLY.EXE\0"s), "C:\\T\\ABCTALLY.EXE");
}

TEST(dos_environment, no_path_when_the_count_is_zero) {  // as DOS 2 left it
  EXPECT_EQ(path_in("A=1\0\0\0\0C:\\X.COM\0"s), "");
}

TEST(dos_environment, nothing_read_beyond_the_limit) {
  // By index: the string and its zero are 0 to 3, the closing zero is 4, the count is 5 and 6, and
  // the path starts at 7. A limit of 6 therefore loses the count's high byte, and a limit of 10
  // leaves bytes 7 to 9 of the path.
  const std::string block = "A=1\0\0\x01\0C:\\X.COM\0"s;
  EXPECT_EQ(path_in(block, 6), "") << "the count is cut off";
  EXPECT_EQ(path_in(block, 10), "C:\\") << "the path is cut off";
  EXPECT_EQ(path_in(std::string(100, 'x'), 100), "") << "no end of the strings";
}

TEST(dos_errors, codes_have_short_messages) {
  EXPECT_EQ(dos::error_text(2), "File not found");
  EXPECT_EQ(dos::error_text(3), "Path not found");
  EXPECT_EQ(dos::error_text(5), "Access denied");
  EXPECT_EQ(dos::error_text(6), "Invalid handle");
  EXPECT_EQ(dos::error_text(dos::disk_full), "Disk full");
  EXPECT_EQ(dos::error_text(0x53), "DOS error 83");
}

// A tick is 65536 / 1193182 s: within 10 parts in a million, and a
// millisecond of rounding.
TEST(dos_clock, milliseconds_from_ticks) {
  dos::tick_clock clock;
  EXPECT_EQ(clock.milliseconds(1000), 0u) << "counted from the first reading";
  // The readings start at 1000, so the last one is ticks_per_day - 1, the final tick before
  // midnight. 65543 ticks no longer fit in 16 bits.
  for (std::uint32_t ticks : {1u, 2u, 18u, 19u, 1092u, 65543u, dos::ticks_per_day - 1001}) {
    double exact = ticks * 65536000.0 / 1193182.0;
    double got = static_cast<double>(clock.milliseconds(1000 + ticks));
    EXPECT_NEAR(got, exact, exact * 1e-5 + 1) << ticks << " ticks";
  }
}

TEST(dos_clock, midnight_does_not_turn_it_back) {
  dos::tick_clock clock;
  // This reading only sets the starting point; its result is not needed.
  clock.milliseconds(dos::ticks_per_day - 10);
  std::uint64_t before = clock.milliseconds(dos::ticks_per_day - 1);
  std::uint64_t after = clock.milliseconds(2);  // the count restarted at midnight
  EXPECT_GT(after, before);
  // The readings lie 9 and 12 ticks after the first. Each total is rounded down on its own, 659 -
  // 494 = 165 ms, whereas converting the 3 ticks between them would give 164.
  EXPECT_EQ(after - before, (std::uint64_t{12} * 14061 >> 8) - (std::uint64_t{9} * 14061 >> 8));
}

TEST(dos_video, blinking_bit_cleared_colours_kept) {
  EXPECT_EQ(dos::clear_attribute(0x07), 0x07);
  EXPECT_EQ(dos::clear_attribute(0x9E), 0x1E);
  EXPECT_EQ(dos::clear_attribute(0xFF), 0x7F);
  EXPECT_EQ(dos::clear_attribute(0x70), 0x70);
}

TEST(dos_video, positions_counted_from_one_here_from_zero_in_the_bios) {
  EXPECT_EQ(dos::bios_position({1, 1}), 0x0000);
  // The row goes in the high byte and the column in the low one, each less one: column 30 becomes
  // 1Dh, and row 17 in the next line becomes 10h.
  EXPECT_EQ(dos::bios_position({30, 1}), 0x001D);
  EXPECT_EQ(dos::bios_position({1, 17}), 0x1000);
  EXPECT_EQ(dos::bios_position({80, 25}), 0x184F);
  EXPECT_EQ(dos::window_bottom_right, 0x184F);
  EXPECT_EQ(dos::window_top_left, 0x0000);
  EXPECT_EQ(dos::from_bios(0x1000), (cursor_position{1, 17}));
  EXPECT_EQ(dos::from_bios(0x184F), (cursor_position{80, 25}));
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(dos::from_bios(dos::bios_position({column, row})), (cursor_position{column, row}));
}

TEST(dos_video, only_positions_on_the_screen_move_the_cursor) {
  struct position {
    int column, row;
    bool on;
  };
  // Both edges are tried from either side. Column 256 less one is 255, which still fits in a byte,
  // so packing the position would not show that it is off the screen.
  const position positions[] = {{1, 1, true},   {80, 25, true},  {0, 1, false}, {1, 0, false},
                                {81, 1, false}, {1, 26, false},  {-1, 5, false}, {40, 13, true},
                                {80, 1, true},  {1, 25, true},   {256, 1, false}};
  for (const position& p : positions) EXPECT_EQ(dos::on_screen(p.column, p.row), p.on) << p.column << "," << p.row;
}

// The image is the file behind its header, in whole paragraphs; the last
// page's count of bytes is 0 when that page is full.
TEST(dos_exe_header, memory_asked_for) {
  // 1000 bytes in 2 pages (488 in the last), a header of 2 paragraphs,
  // 41h paragraphs at least and 451h at most.
  const std::string header = "MZ\xE8\x01\x02\x00\x00\x00\x02\x00\x41\x00\x51\x04"s;
  // The words are stored low byte first: E8h 01h is 488, so the file has 512 + 488 = 1000 bytes.
  // Less the 32 of the header that leaves 968, rounded up to 61 paragraphs.
  const dos::exe_memory asked = dos::exe_memory_of(header);
  EXPECT_EQ(asked.image, (1000u - 32 + 15) / 16);
  EXPECT_EQ(asked.minimum, 0x41);
  EXPECT_EQ(asked.maximum, 0x451);
  std::string full_pages = header;
  full_pages[2] = full_pages[3] = '\0';
  EXPECT_EQ(dos::exe_memory_of(full_pages).image, (1024u - 32) / 16);
  EXPECT_EQ(dos::exe_memory_of("ZM" + header.substr(2)).image, 0u);
  // The maximum is the word at bytes 12 and 13, so 13 bytes cut it in half and the header counts
  // as none.
  EXPECT_EQ(dos::exe_memory_of(header.substr(0, 13)).image, 0u);
}

// Blocks that never overlap, stay inside the memory, keep what was written
// to them, and whose room is used again once they are freed: random
// requests and frees in the pattern of growing vectors and strings.
TEST(dos_heap, random_requests_and_frees) {
  alignas(4) static char memory[16384];
  dos::block_heap heap(memory, memory + sizeof memory);
  struct held {
    char* p;
    std::size_t size;
    char fill;
  };
  std::vector<held> blocks;
  // A fixed seed makes each run repeat the same requests.
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    if (!blocks.empty() && (random() % 2 == 0 || blocks.size() > 40)) {
      std::size_t i = random() % blocks.size();
      // b refers into the vector, so the block is checked and released before erase moves the
      // entries.
      const held& b = blocks[i];
      ASSERT_EQ(std::count(b.p, b.p + b.size, b.fill), static_cast<std::ptrdiff_t>(b.size)) << "a block was overwritten";
      heap.release(b.p);
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    std::size_t size = random() % 2 ? random() % 64 : random() % 2048;
    char* p = static_cast<char*>(heap.allocate(size));
    if (p == nullptr) continue;  // full for now
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4, 0u);
    ASSERT_GE(p, memory);
    ASSERT_LE(p + size, memory + sizeof memory);
    for (const held& b : blocks) ASSERT_TRUE(p + size <= b.p || b.p + b.size <= p) << "blocks overlap";
    // Only the low 8 bits of the round are kept, so two blocks can share a fill; the overlap check
    // above does not depend on it.
    char fill = static_cast<char>(round);
    std::memset(p, fill, size);
    blocks.push_back({p, size, fill});
  }
  // The blocks are not freed in order of address, so the request below succeeds only if neighbours
  // merge on both sides and no more than 4 bytes go to bookkeeping.
  for (const held& b : blocks) heap.release(b.p);
  // All free again: the whole memory in one piece.
  EXPECT_NE(heap.allocate(sizeof memory - 4), nullptr);
}

TEST(dos_heap, freed_room_is_taken_again_and_split) {
  alignas(4) static char memory[1024];
  dos::block_heap heap(memory, memory + sizeof memory);
  void* a = heap.allocate(100);
  // b keeps the freed a apart from the free room above it. Each block takes 100 + 4 bytes; a
  // 40-byte request uses 44 of a's 104, and the 60 left hold c as well, so the peak stays at 208.
  void* b = heap.allocate(100);
  ASSERT_NE(b, nullptr);
  heap.release(a);
  EXPECT_EQ(heap.allocate(40), a) << "the first free block that fits";
  void* c = heap.allocate(40);
  EXPECT_LT(c, b) << "the rest of the freed block";
  EXPECT_EQ(heap.peak(), 2 * 104u);
  EXPECT_EQ(heap.allocate(2000), nullptr);
  // As large as the memory itself, this leaves no room for the block's own 4 bytes.
  EXPECT_EQ(heap.allocate(sizeof memory), nullptr);
}

TEST(dos_heap, a_growing_vector_stays_in_twice_its_size) {
  // What a std::vector that doubles leaves behind: each new block at the
  // top, the old one freed below it and merged with the ones before.
  alignas(4) static char memory[65536];
  dos::block_heap heap(memory, memory + sizeof memory);
  void* held = nullptr;
  // The freed blocks below never add up to the next size, so each new block goes on top. Those of
  // 16 to 4096 bytes take 8212 with their 4 bytes each, the last 8196: 16408 in all, under the
  // limit of 16448.
  for (std::size_t size = 16; size <= 8192; size *= 2) {
    void* grown = heap.allocate(size);
    ASSERT_NE(grown, nullptr);
    // Freed only after the new block exists, as a vector needs both while it moves its elements.
    // The first pass releases a null pointer, which the heap has to accept.
    heap.release(held);
    held = grown;
  }
  EXPECT_LE(heap.peak(), 2 * 8192u + 64);
}

}  // namespace
