// The platform tests' own handles on POSIX systems: descriptors.
#include "system_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace testing_support {

system_file::~system_file() {
  // A moved-from object holds no_handle, so its descriptor is not closed twice.
  if (handle_ != platform::system::no_handle) ::close(static_cast<int>(handle_));
}

system_file open_for_writing(const std::string& path) {
  return {::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 0};
}

system_file directory_to_read(const std::string& path) {
  // O_DIRECTORY refuses anything but a directory; the open itself succeeds, and it is read that
  // then fails with EISDIR.
  return {::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), EISDIR};
}

system_file unwritable() { return {::open("/dev/full", O_WRONLY | O_CLOEXEC), ENOSPC}; }

}  // namespace testing_support
