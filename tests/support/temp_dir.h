// A scratch directory for a test, on any system the tests are built for.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// A fresh directory only its owner can enter, removed with everything in it
// at the end of the scope.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file under the directory and returns its path.
  std::string write(std::string_view name, std::string_view content) const;

 private:
  std::string path_;
};

}  // namespace testing_support
