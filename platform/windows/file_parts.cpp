// One file read by several threads at once on Windows: ReadFile at an
// offset (an OVERLAPPED's, on a handle opened for synchronous reads), the
// file's size, and the processors of the process's affinity mask.
#include "system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform::system {
namespace {

HANDLE handle_of(handle h) { return reinterpret_cast<HANDLE>(h); }

// As system.cpp's reads: the most one ReadFile is asked for.
constexpr std::size_t largest_read = 1u << 30;

}  // namespace

std::optional<file_extent> regular_file_extent(handle h) {
  if (GetFileType(handle_of(h)) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{}, at{}, none{};
  if (!GetFileSizeEx(handle_of(h), &size) || !SetFilePointerEx(handle_of(h), none, &at, FILE_CURRENT))
    return std::nullopt;
  return file_extent{static_cast<std::uint64_t>(at.QuadPart), static_cast<std::uint64_t>(size.QuadPart)};
}

transfer read_at(handle h, std::uint64_t offset, char* data, std::size_t size) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(size < largest_read ? size : largest_read);
  if (ReadFile(handle_of(h), data, asked, &got, &at)) return {got, {}};
  const DWORD error = GetLastError();
  if (error == ERROR_HANDLE_EOF) return {0, {}};
  return {0, error_code(static_cast<int>(error))};
}

void move_reads_to(handle h, std::uint64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  static_cast<void>(SetFilePointerEx(handle_of(h), at, nullptr, FILE_BEGIN));
}

unsigned usable_processors() {
  DWORD_PTR process = 0, system = 0;
  unsigned count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process != 0; process &= process - 1) ++count;
  if (count == 0) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    count = info.dwNumberOfProcessors;
  }
  return count > 0 ? count : 1;
}

}  // namespace platform::system
