// The DOS primitives' own rules (dos_rules.h): plain code, built into the
// DOS programs and into the host's unit tests alike.
#include "dos_rules.h"

#include "decimal.h"

namespace platform::dos {

void split_command_line(std::string_view program, std::string_view tail, command_line& line) {
  char* out = line.text.data();
  line.count = 0;
  line.words[line.count++] = out;
  for (char c : program.substr(0, path_limit)) *out++ = c;
  *out++ = '\0';

  tail = tail.substr(0, tail_limit);
  tail = tail.substr(0, tail.find('\r'));
  std::size_t i = 0;
  for (;;) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i == tail.size()) break;
    // The word is counted before its characters are read, so a bare pair of quotes still yields a
    // word, holding only its zero byte.
    line.words[line.count++] = out;
    // A quote left open runs to the end of the tail, taking the blanks with it.
    for (bool quoted = false; i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t')); ++i) {
      if (tail[i] == '"') {
        quoted = !quoted;
      } else {
        *out++ = tail[i];
      }
    }
    *out++ = '\0';
  }
  line.words[line.count] = nullptr;
}

namespace {

struct known_error {
  int code;
  std::string_view text;
};

// The messages DOS itself shows for these codes, shortened where it has
// several words for one.
constexpr known_error known_errors[] = {
    {0x01, "Invalid function"},    {0x02, "File not found"},      {0x03, "Path not found"},
    {0x04, "Too many open files"}, {0x05, "Access denied"},       {0x06, "Invalid handle"},
    {0x08, "Not enough memory"},   {0x0C, "Invalid access code"}, {0x0F, "Invalid drive"},
    {0x13, "Write protect error"}, {0x15, "Drive not ready"},     {0x17, "Data error (CRC)"},
    {0x19, "Seek error"},          {0x1B, "Sector not found"},    {0x1D, "Write fault"},
    {0x1E, "Read fault"},          {0x1F, "General failure"},     {0x20, "Sharing violation"},
    {0x21, "Lock violation"},      {disk_full, "Disk full"},
};

}  // namespace

std::string error_text(int error) {
  for (const known_error& e : known_errors)
    if (e.code == error) return std::string(e.text);
  // A negative code is shown as 0, since converting it to unsigned would make it a huge number.
  return "DOS error " + decimal::to_string(static_cast<std::uint64_t>(error < 0 ? 0 : error));
}

namespace {

constexpr std::size_t header = 4;
constexpr std::uint32_t in_use = 1;

std::uint32_t& header_of(char* block) { return *reinterpret_cast<std::uint32_t*>(block); }
std::size_t size_of(char* block) { return header_of(block) & ~in_use; }

}  // namespace

void* block_heap::allocate(std::size_t size) {
  // Refusing sizes beyond the whole heap first keeps the rounding below from wrapping round to a
  // small number.
  if (size > static_cast<std::size_t>(end_ - begin_)) return nullptr;
  // A request of 5 bytes takes 12 with its header; one of 0 still takes 4, the header alone.
  const std::size_t needed = (size + header + 3) & ~std::size_t{3};
  for (char* block = begin_; block < top_; block += size_of(block)) {
    if (header_of(block) & in_use) continue;
    std::size_t run = size_of(block);
    for (char* next = block + run; next < top_ && !(header_of(next) & in_use); next = block + run) run += size_of(next);
    // The headers from here up are stale once top_ drops, but no walk reads them, as both loops
    // stop at top_.
    if (block + run == top_) {  // a free run up to the top becomes room above it
      top_ = block;
      break;
    }
    // Written even when the run turns out too short, so that a later walk crosses the merged
    // blocks in one step.
    header_of(block) = static_cast<std::uint32_t>(run);
    if (run < needed) continue;
    // With 24 needed, a run of 40 splits off 16; with 28 needed, the 12 left over stay with the
    // block.
    if (run - needed >= 16) {  // the rest stays free
      header_of(block + needed) = static_cast<std::uint32_t>(run - needed);
      run = needed;
    }
    header_of(block) = static_cast<std::uint32_t>(run) | in_use;
    return block + header;
  }
  if (needed > static_cast<std::size_t>(end_ - top_)) return nullptr;
  char* block = top_;
  top_ += needed;
  if (top_ > peak_) peak_ = top_;
  header_of(block) = static_cast<std::uint32_t>(needed) | in_use;
  return block + header;
}

void block_heap::release(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - header;
  // The size stays in the header, so a walk can still step over the freed block; free blocks just
  // below it are merged by a later allocate, not here.
  header_of(block) &= ~in_use;
  if (block + size_of(block) == top_) top_ = block;
}

}  // namespace platform::dos
