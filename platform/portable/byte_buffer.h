// A buffer of bytes that are always written before they are read, such as
// the blocks of input and output: a std::vector<char> whose storage is left
// as allocated rather than cleared. Clearing the 128 KiB of a program's
// blocks at start-up touched 32 pages and cost 130,000 instructions, as much
// as the rest of a run on empty input.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

template <class T>
struct uncleared_allocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = uncleared_allocator<U>;
  };
  uncleared_allocator() = default;
  template <class U>
  uncleared_allocator(const uncleared_allocator<U>&) noexcept {}
  // Growing the vector default-initialises its elements: for char, nothing.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using byte_buffer = std::vector<char, uncleared_allocator<char>>;

}  // namespace platform
