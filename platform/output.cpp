#include "output.h"

#include <cstring>

#include "console.h"
#include "sse2.h"

namespace platform {

// Text is expanded in pieces of a quarter block; the buffer holds a block
// less one byte, plus the most a piece can grow to and the expansion's slack.
text_output::text_output(stream& to, delivery when, std::size_t block_size)
    : to_(to),
      block_size_(block_size),
      at_once_(when == delivery::at_once || (when == delivery::at_once_on_terminal && to.is_terminal())),
      buffer_(block_size + block_size / 2 + 64) {}

text_output::~text_output() { write_buffered(); }

std::size_t expand_line_feeds(std::string_view text, char* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  char* const first = out;
#if defined(TIERS_X86)
  // Sixteen bytes at a time, by the rule rustik's finish takes (SSE2 is
  // part of every x86-64 processor).
  for (; end - p >= 16; p += 16) out = tiers::sse2::store_crlf(tiers::sse2::load(p), out);
#endif
  for (; p < end; ++p) {
    if (*p == '\n') *out++ = '\r';
    *out++ = *p;
  }
  return static_cast<std::size_t>(out - first);
}

namespace {

unsigned char byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the well-formed UTF-8 character at text[i] (2 to 4 bytes),
// or 0 when none starts there.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const unsigned char lead = byte_at(text, i);
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte_at(text, i + k) & 0xC0) != 0x80) return 0;
  const unsigned char second = byte_at(text, i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;  // overlong, a surrogate, or past U+10FFFF
  return length;
}

}  // namespace

// C1 controls (0x80 to 0x9F; 0x9B is CSI) act on a terminal in 8-bit mode
// (the Linux console outside UTF-8 mode, xterm with 8-bit controls on),
// while in a UTF-8 terminal those bytes are parts of characters ("Ä" is
// C3 84). Masked are the C1 controls as either can take them: a byte
// 0x80 to 0x9F that is no part of a well-formed UTF-8 character (which a
// UTF-8 terminal would show as a replacement character anyway), and the
// characters U+0080 to U+009F (C2 80 to C2 9F), which a UTF-8 terminal may
// obey; every other character's bytes are kept, so that names in UTF-8
// show as they are. Where the system's screen shows those bytes as letters
// of its code page (a Windows console: "\x82" is "é" in 437), none are C1.
std::string displayable(std::string_view text, const stream& to) {
  std::string shown(text);
  if (!to.interprets_escapes()) return shown;
  const bool c1_controls = system::takes_c1_controls(to.handle());
  for (std::size_t i = 0; i < shown.size();) {
    const unsigned char c = byte_at(shown, i);
    if (c < 0x20 || c == 0x7F) {
      shown[i++] = '?';
    } else if (!c1_controls || c < 0x80) {
      ++i;
    } else if (const std::size_t length = utf8_length(shown, i); length == 0) {
      if (c <= 0x9F) shown[i] = '?';
      ++i;
    } else {
      if (c == 0xC2 && byte_at(shown, i + 1) <= 0x9F) shown.replace(i, 2, "??");
      i += length;
    }
  }
  return shown;
}

void text_output::write(std::string_view text) {
  const std::size_t piece_size = block_size_ / 4 > 0 ? block_size_ / 4 : 1;
  while (!text.empty() && !error_) {
    std::string_view piece = text.substr(0, piece_size);
    text.remove_prefix(piece.size());
    used_ += expand_line_feeds(piece, buffer_.data() + used_);
    if (used_ >= block_size_) {
      // Whole blocks go out; the rest moves to the front for the next.
      std::size_t whole = used_ - used_ % block_size_;
      write_out(buffer_.data(), whole);
      std::memmove(buffer_.data(), buffer_.data() + whole, used_ - whole);
      used_ -= whole;
    }
  }
  if (at_once_) write_buffered();
}

void text_output::write_raw(std::string_view bytes) {
  if (bytes.size() >= block_size_ / 2) {
    // Large enough to go out as it is, straight from the caller's bytes,
    // behind what waits here (measured: the copy cost rustik 2%; and a
    // file split over threads hands each part's output over at once, some
    // hundreds of KiB, often behind a few bytes of its own).
    write_buffered();
    write_out(bytes.data(), bytes.size());
    return;
  }
  while (!bytes.empty() && !error_) {
    std::size_t room = block_size_ - used_;
    std::size_t taken = bytes.size() < room ? bytes.size() : room;
    std::memcpy(buffer_.data() + used_, bytes.data(), taken);
    used_ += taken;
    bytes.remove_prefix(taken);
    if (used_ == block_size_) {
      write_out(buffer_.data(), used_);
      used_ = 0;
    }
  }
  if (at_once_) write_buffered();
}

bool text_output::flush() {
  write_buffered();
  return !error_;
}

void text_output::write_buffered() {
  if (used_ > 0) write_out(buffer_.data(), used_);
  used_ = 0;
}

void text_output::write_out(const char* data, std::size_t size) {
  if (error_) return;
  system::transfer t = to_.write_all({data, size});
  if (screen_ != nullptr) screen_->shown({data, t.bytes});
  error_ = t.error;
}

}  // namespace platform
