// The system primitives on Windows: Win32 handles (ReadFile, WriteFile,
// CreateFileW), the command line and the program's path through the wide
// API, the system's own error texts (FormatMessageW), GetTickCount64.
//
// The programs work on bytes. What the system gives in UTF-16 (arguments,
// the program's path, error texts) is converted to the console's code page
// (what chcp shows; the OEM code page when the program has no console): the
// character set the console shows the programs' output in, as DOS had it. A
// character that code page cannot hold becomes '?'. A file named on the
// command line is opened by the wide name the user typed, whatever its
// bytes show of it.
#include "system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <string_view>
#include <vector>

namespace platform::system {
namespace {

HANDLE handle_of(handle h) { return reinterpret_cast<HANDLE>(h); }

// What a Linux shell reports for a program that a closed pipe has ended
// (128 + SIGPIPE), so that scripts see the same code on both systems.
constexpr UINT exit_closed_pipe = 141;

// The most one ReadFile or WriteFile is asked to move; the callers loop.
constexpr std::size_t largest_transfer = std::size_t{1} << 30;

DWORD transfer_size(std::size_t size) { return static_cast<DWORD>(size < largest_transfer ? size : largest_transfer); }

UINT code_page() {
  UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetOEMCP();
}

std::string to_bytes(std::wstring_view text) {
  if (text.empty()) return {};
  const UINT page = code_page();
  const int length = static_cast<int>(text.size());
  // No best fit: a character the code page lacks becomes '?', never a
  // look-alike (a full-width solidus must not turn into a path separator).
  // Code pages without a table of their own (UTF-8, UTF-7, ...) accept
  // neither the flag nor the default character.
  const char unknown = '?';
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  const char* fallback = &unknown;
  int size = WideCharToMultiByte(page, flags, text.data(), length, nullptr, 0, fallback, nullptr);
  if (size == 0) {
    flags = 0;
    fallback = nullptr;
    size = WideCharToMultiByte(page, flags, text.data(), length, nullptr, 0, fallback, nullptr);
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0 && WideCharToMultiByte(page, flags, text.data(), length, bytes.data(), size, fallback, nullptr) == size)
    return bytes;
  bytes.clear();
  for (wchar_t c : text) bytes += c < 0x80 ? static_cast<char>(c) : unknown;
  return bytes;
}

std::wstring to_wide(std::string_view bytes) {
  if (bytes.empty()) return {};
  const UINT page = code_page();
  const int length = static_cast<int>(bytes.size());
  int size = MultiByteToWideChar(page, 0, bytes.data(), length, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  if (size > 0 && MultiByteToWideChar(page, 0, bytes.data(), length, text.data(), size) == size) return text;
  text.clear();
  for (unsigned char c : bytes) text += static_cast<wchar_t>(c);
  return text;
}

// The command line as the system splits it, in UTF-16 and in bytes, built
// once and never changed.
class command_line {
 public:
  command_line() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; words != nullptr && i < count; ++i) wide_.emplace_back(words[i]);
    LocalFree(words);
    if (wide_.empty()) wide_.emplace_back();  // word 0 is always there
    for (const std::wstring& word : wide_) bytes_.push_back(to_bytes(word));
    for (const std::string& word : bytes_) pointers_.push_back(word.c_str());
  }
  command_line(const command_line&) = delete;
  command_line& operator=(const command_line&) = delete;

  std::span<const char* const> words() const { return pointers_; }

  // The name as the user typed it when it is one of the arguments, else
  // the bytes read in the code page.
  std::wstring wide_name(std::string_view bytes) const {
    for (std::size_t i = 1; i < bytes_.size(); ++i)
      if (bytes_[i] == bytes) return wide_[i];
    return to_wide(bytes);
  }

 private:
  std::vector<std::wstring> wide_;
  std::vector<std::string> bytes_;
  std::vector<const char*> pointers_;
};

const command_line& arguments() {
  static const command_line line;
  return line;
}

bool reader_gone(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace

handle standard_handle(standard_stream which) {
  DWORD id = STD_ERROR_HANDLE;
  if (which == standard_stream::input) id = STD_INPUT_HANDLE;
  if (which == standard_stream::output) id = STD_OUTPUT_HANDLE;
  return reinterpret_cast<handle>(GetStdHandle(id));
}

transfer read(handle h, char* data, std::size_t size) {
  DWORD got = 0;
  if (ReadFile(handle_of(h), data, transfer_size(size), &got, nullptr)) return {got, {}};
  const DWORD error = GetLastError();
  // The writer of a pipe has closed its end: that is the end of the data.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, {}};
  return {0, error_code(static_cast<int>(error))};
}

// The reader gone (a closed pipe) ends the program at once and quietly,
// as SIGPIPE does on Linux.
transfer write(handle h, const char* data, std::size_t size) {
  DWORD put = 0;
  const BOOL written = WriteFile(handle_of(h), data, transfer_size(size), &put, nullptr);
  if (written && put > 0) return {put, {}};
  const DWORD error = written ? ERROR_WRITE_FAULT : GetLastError();
  if (reader_gone(error)) ExitProcess(exit_closed_pipe);
  return {0, error_code(static_cast<int>(error))};
}

bool input_waiting(handle h) {
  HANDLE file = handle_of(h);
  switch (GetFileType(file)) {
    case FILE_TYPE_PIPE: {
      // A pipe that cannot be asked (wine's, for one) counts as one that may keep a read waiting.
      DWORD available = 0;
      return PeekNamedPipe(file, nullptr, 0, nullptr, &available, nullptr) && available > 0;
    }
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      if (!GetConsoleMode(file, &mode)) return true;  // NUL and other devices answer at once
      return WaitForSingleObject(file, 0) == WAIT_OBJECT_0;
    }
    default:
      return true;  // a disk file never keeps a read waiting
  }
}

bool never_waits(handle h) { return GetFileType(handle_of(h)) == FILE_TYPE_DISK; }

bool is_terminal(handle h) {
  DWORD mode = 0;
  return GetConsoleMode(handle_of(h), &mode) != 0;
}

// A console with virtual terminal processing (Windows Terminal, wine's,
// which hands the sequences to the terminal it runs in) acts on escape
// sequences; one without it still acts on BEL and BS. Either way a console.
bool interprets_escapes(handle h) { return is_terminal(h); }

// The console shows bytes 0x80 to 0x9F as letters of its code page (437:
// "\x82" is "\xE9"), and its VT parser takes no 8-bit C1 controls.
bool takes_c1_controls(handle) { return false; }

// A process has one console; a disk file is known by its volume and index.
// Pipes cannot be told apart here: taken for different ones.
bool same_destination(handle a, handle b) {
  if (is_terminal(a) && is_terminal(b)) return true;
  BY_HANDLE_FILE_INFORMATION first, second;
  return GetFileInformationByHandle(handle_of(a), &first) && GetFileInformationByHandle(handle_of(b), &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// cmd's >> opens the file and moves to its end: a write at the end appends.
bool reads_own_output(handle input, handle output) {
  if (input == output) return false;  // one handle, the file opened for reading
  BY_HANDLE_FILE_INFORMATION in, out;
  if (GetFileType(handle_of(input)) != FILE_TYPE_DISK || GetFileType(handle_of(output)) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle_of(input), &in) || !GetFileInformationByHandle(handle_of(output), &out) ||
      in.dwVolumeSerialNumber != out.dwVolumeSerialNumber || in.nFileIndexHigh != out.nFileIndexHigh ||
      in.nFileIndexLow != out.nFileIndexLow)
    return false;
  LARGE_INTEGER size, read_at, write_at;
  const LARGE_INTEGER here{};
  if (!GetFileSizeEx(handle_of(input), &size) || !SetFilePointerEx(handle_of(input), here, &read_at, FILE_CURRENT) ||
      !SetFilePointerEx(handle_of(output), here, &write_at, FILE_CURRENT))
    return false;
  if (read_at.QuadPart >= size.QuadPart) return false;  // nothing left to read
  return write_at.QuadPart <= read_at.QuadPart || write_at.QuadPart >= size.QuadPart;
}

// A directory cannot be opened this way (access denied), as it should not.
handle open_for_reading(const char* path, error_code& error) {
  const std::wstring name = arguments().wide_name(path);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = error_code(static_cast<int>(GetLastError()));
    return no_handle;
  }
  error = {};
  return reinterpret_cast<handle>(file);
}

void close(handle h) { CloseHandle(handle_of(h)); }

// The system's sentence without its full stop and line end: the error line
// has its own.
std::string error_text(error_code error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error.number()), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring_view words(text, text != nullptr ? size : 0);
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ' || words.back() == L'.'))
    words.remove_suffix(1);
  std::string result = words.empty() ? "system error " + std::to_string(static_cast<unsigned long>(error.number())) : to_bytes(words);
  LocalFree(text);
  return result;
}

// The C runtime's argv went through the ANSI code page and lost what it
// could not hold; the words come from the wide command line instead.
std::span<const char* const> start(int, char**) {
  // A drive without a disk is a failure to open, not a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  return arguments().words();
}

std::string program_path(const char* argv0) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) break;
    if (size < path.size()) {
      path.resize(size);
      return to_bytes(path);
    }
    if (path.size() > 32768) break;  // the longest path Windows has
    path.resize(path.size() * 2);
  }
  return argv0 ? std::string(argv0) : std::string();
}

void end_process(int code) { ExitProcess(static_cast<UINT>(code)); }

const error_code read_fault(ERROR_READ_FAULT);
const error_code write_fault(ERROR_WRITE_FAULT);

std::uint64_t milliseconds() { return GetTickCount64(); }

// Through the wide API and into the console's code page, as the arguments.
std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name = to_wide(name);
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  if (length >= size) return std::nullopt;
  value.resize(length);
  return to_bytes(value);
}

}  // namespace platform::system
