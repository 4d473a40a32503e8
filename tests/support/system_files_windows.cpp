// The platform tests' own handles on Windows: Win32 handles.
#include "system_files.h"

#include <filesystem>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace testing_support {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

platform::system::handle handle_of(HANDLE h) { return reinterpret_cast<platform::system::handle>(h); }

}  // namespace

system_file::~system_file() {
  if (handle_ != platform::system::no_handle) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

system_file open_for_writing(const std::string& path) {
  const std::wstring name = std::filesystem::path(path).wstring();
  return {handle_of(CreateFileW(name.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr)),
          0};
}

// A directory opens only for its own kind of access (backup semantics);
// ReadFile on it is not a function it has.
system_file directory_to_read(const std::string& path) {
  const std::wstring name = std::filesystem::path(path).wstring();
  return {handle_of(CreateFileW(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr)),
          ERROR_INVALID_FUNCTION};
}

system_file unwritable() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return {handle_of(CreateFileW(self, GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          ERROR_ACCESS_DENIED};
}

}  // namespace testing_support
