// Text-mode filtering done on whole blocks, so that callers see the
// byte-at-a-time rules at block-at-a-time cost.
#include "input.h"

#include <cstring>

namespace platform {

std::size_t drop_carriage_returns(std::span<char> text) {
  char* const begin = text.data();
  char* const end = begin + text.size();
  char* cr = static_cast<char*>(std::memchr(begin, '\r', text.size()));
  if (cr == nullptr) return text.size();
  char* out = cr;
  const char* in = cr + 1;
  while (in < end) {
    const char* next = static_cast<const char*>(std::memchr(in, '\r', end - in));
    const char* stop = next ? next : end;
    std::memmove(out, in, stop - in);
    out += stop - in;
    in = stop + 1;
  }
  return out - begin;
}

binary_input::binary_input(stream& from, std::size_t block_size) : from_(from), block_(block_size) {}

read_result binary_input::next() {
  if (finished_) return done_;
  system::transfer t = from_.read(block_);
  if (!t.error && t.bytes > 0) return {std::span<char>(block_.data(), t.bytes), read_status::data};
  finished_ = true;
  done_ = !t.error ? read_result{} : read_result{{}, read_status::error, t.error};
  return done_;
}

read_result text_input::next() {
  for (;;) {
    // Nothing behind a Ctrl-Z is read, not even from the descriptor.
    if (saw_end_of_text_) return {};
    read_result r = raw_.next();
    if (r.status != read_status::data) return r;
    std::size_t size = r.bytes.size();
    if (const void* eot = std::memchr(r.bytes.data(), end_of_text, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(eot) - r.bytes.data());
      saw_end_of_text_ = true;
    }
    size = drop_carriage_returns(r.bytes.first(size));
    // A block of nothing but carriage returns is no end of the text.
    if (size > 0) return {r.bytes.first(size), read_status::data};
  }
}

}  // namespace platform
