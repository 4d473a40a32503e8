// Faults on purpose, for the tests of what the programs do when a read or a
// write fails part of the way through: built only into the test-only
// variants of the programs (DOSTEXT_FAULT_SEAM, dostext_fault_program() in
// platform/CMakeLists.txt), never into the shipped ones, on every system
// alike. There the streams' reads fail once DOSTEXT_FAIL_READ_AFTER bytes
// have been read in all, and the writes to standard output once
// DOSTEXT_FAIL_WRITE_AFTER bytes have been written: the call that would go
// past the count moves what is left before it, and every call after that
// fails with the system's read_fault or write_fault, as a failing disk
// does. Where a variable is not set, its calls never fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "system.h"

namespace platform::fault_seam {

inline constexpr const char* read_variable = "DOSTEXT_FAIL_READ_AFTER";
inline constexpr const char* write_variable = "DOSTEXT_FAIL_WRITE_AFTER";

// The bytes still to move before the calls fail.
class countdown {
 public:
  // A variable's decimal value, or none (never fail) when it is not one.
  static countdown from(std::optional<std::string> value);

  countdown() = default;
  explicit countdown(std::size_t bytes) : armed_(true), left_(bytes) {}

  // Whether a call must fail now, with nothing moved.
  bool spent() const { return armed_ && left_ == 0; }
  // How many of size bytes a call may move.
  std::size_t allowed(std::size_t size) const { return armed_ && size > left_ ? left_ : size; }
  void moved(std::size_t bytes) {
    if (armed_) left_ -= bytes < left_ ? bytes : left_;
  }

 private:
  bool armed_ = false;
  std::size_t left_ = 0;
};

// system::read and system::write with the countdowns in front.
system::transfer read(system::handle h, char* data, std::size_t size);
// system::read_at, failing by the offset in the file rather than by the
// bytes read in all: a read past DOSTEXT_FAIL_READ_AFTER moves what lies
// before it, and one from there on fails, whichever thread asks when, as
// one reader of the file from its start would find it.
system::transfer read_at(system::handle h, std::uint64_t offset, char* data, std::size_t size);
system::transfer write(system::handle h, const char* data, std::size_t size);

}  // namespace platform::fault_seam
