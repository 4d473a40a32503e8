// Reading a stream in large blocks, in binary mode (every byte as stored)
// or in text mode (carriage returns vanish, and the first Ctrl-Z ends the
// text).
#pragma once

#include <cstddef>
#include <span>

#include "portable/byte_buffer.h"
#include "portable/text_mode.h"
#include "stream.h"

namespace platform {

using text_mode::end_of_text;

enum class read_status { data, end, error };

struct read_result {
  // Not empty exactly when status is data; the caller's to change until the next read.
  std::span<char> bytes;
  read_status status = read_status::end;
  system::error_code error{};  // when status is error
};

// Every byte as stored, up to the real end of the file.
class binary_input {
 public:
  explicit binary_input(stream& from, std::size_t block_size = system::input_block_size);

  // The next block. After end or error, every further call says the same.
  read_result next();

 private:
  stream& from_;
  byte_buffer block_;
  read_result done_{};
  bool finished_ = false;
};

// Text mode: each carriage return (0x0D) is dropped wherever it stands, and
// nothing from the first Ctrl-Z (0x1A) on is delivered.
class text_input {
 public:
  explicit text_input(stream& from, std::size_t block_size = system::input_block_size) : raw_(from, block_size) {}

  // The next block of text. After end or error, every further call says the same.
  read_result next();

 private:
  binary_input raw_;
  bool saw_end_of_text_ = false;
};

// Removes every carriage return from text in place; returns the new size.
std::size_t drop_carriage_returns(std::span<char> text);

}  // namespace platform
