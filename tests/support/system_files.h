// Handles of the system's own for the platform tests: a file to write
// through a platform stream, and handles whose reads or writes fail, each
// with the system's code for that failure. One implementation per system:
// system_files_posix.cpp, system_files_windows.cpp.
#pragma once

#include <string>

#include "system.h"

namespace testing_support {

// Closed when it goes.
class system_file {
 public:
  system_file(platform::system::handle h, int failure) : handle_(h), failure_(failure) {}
  system_file(system_file&& other) noexcept : handle_(other.handle_), failure_(other.failure_) {
    other.handle_ = platform::system::no_handle;
  }
  system_file& operator=(system_file&&) = delete;
  ~system_file();

  platform::system::handle handle() const { return handle_; }
  // What reading (or writing) a failing one gives: the system's code.
  platform::system::error_code failure() const { return failure_; }

 private:
  platform::system::handle handle_;
  platform::system::error_code failure_;
};

// A file made empty, or created, for writing.
system_file open_for_writing(const std::string& path);

// A directory opened so that reading it fails.
system_file directory_to_read(const std::string& path);

// A handle whose writes fail: the full device on POSIX (ENOSPC); on
// Windows, which has none, a file opened for reading only.
system_file unwritable();

}  // namespace testing_support
