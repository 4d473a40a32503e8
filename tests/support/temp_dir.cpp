/*
 * Makes a new directory with a random name, lets tests write files into it, and removes the whole
 * tree when the object goes. The constructor either sets path_ to a directory it created itself or
 * throws, so the destructor does not delete one that was there before.
 */
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testing_support {

temp_dir::temp_dir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("dostext-test-" + std::to_string(random() % 1000000000000));
    std::error_code error;
    // False without an error when the name is already taken, so the next attempt draws another.
    if (std::filesystem::create_directory(candidate, error)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be made under " + base.string());
}

temp_dir::~temp_dir() {
  std::error_code ignored;
  // Tests may leave unreadable directories behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  // The error_code overloads keep a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string temp_dir::write(std::string_view name, std::string_view content) const {
  std::string file = path_ + "/" + std::string(name);
  // The temporary stream closes at the end of this statement, before the path is returned.
  std::ofstream(file, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  return file;
}

}  // namespace testing_support
