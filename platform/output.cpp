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

std::string displayable(std::string_view text, const stream& to) {
  std::string shown(text);
  if (!to.interprets_escapes()) return shown;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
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
  while (!bytes.empty() && !error_) {
    if (used_ == 0 && bytes.size() >= block_size_ / 2) {
      // Large enough to go out as it is, straight from the caller's bytes
      // (measured: the copy costs rustik 2%).
      write_out(bytes.data(), bytes.size());
      return;
    }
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
