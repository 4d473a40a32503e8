#include "fault_seam.h"

#include <limits>

namespace platform::fault_seam {
namespace {

// The process's two countdowns, read from the environment at their first
// use. The one state of the platform layer that is changed from anywhere:
// only the test-only variants of the programs have it.
countdown& reads() {
  static countdown left = countdown::from(system::environment_variable(read_variable));
  return left;
}

countdown& writes() {
  static countdown left = countdown::from(system::environment_variable(write_variable));
  return left;
}

}  // namespace

countdown countdown::from(std::optional<std::string> value) {
  if (!value || value->empty()) return {};
  std::size_t bytes = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return {};
    bytes = bytes * 10 + static_cast<std::size_t>(c - '0');
  }
  return countdown(bytes);
}

system::transfer read(system::handle h, char* data, std::size_t size) {
  countdown& left = reads();
  if (left.spent()) return {0, system::read_fault};
  system::transfer t = system::read(h, data, left.allowed(size));
  left.moved(t.bytes);
  return t;
}

system::transfer read_at(system::handle h, std::uint64_t offset, char* data, std::size_t size) {
  // The countdown as it stood at the start, read once and never changed
  // here: the threads share it.
  static const countdown from_start = countdown::from(system::environment_variable(read_variable));
  constexpr std::uint64_t most = std::numeric_limits<std::size_t>::max();
  countdown left = from_start;
  left.moved(static_cast<std::size_t>(offset < most ? offset : most));
  if (left.spent()) return {0, system::read_fault};
  return system::read_at(h, offset, data, left.allowed(size));
}

system::transfer write(system::handle h, const char* data, std::size_t size) {
  if (h != system::standard_handle(system::standard_stream::output)) return system::write(h, data, size);
  countdown& left = writes();
  if (left.spent()) return {0, system::write_fault};
  system::transfer t = system::write(h, data, left.allowed(size));
  left.moved(t.bytes);
  return t;
}

}  // namespace platform::fault_seam
