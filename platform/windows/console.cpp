// The screen on Windows: the console the program runs in (CONOUT$, even
// when standard output and error are redirected), driven through the
// console API, which also tells where the cursor stands. The console API
// rather than VT sequences: wine's console passes the sequences through to
// its terminal but keeps its own cursor as if they were text, so that the
// two disagree (measured in tmux). Without a console (a service, a program
// started detached) CONOUT$ does not open and nothing is touched.
#include "system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform::system {
namespace {

HANDLE handle_of(handle h) { return reinterpret_cast<HANDLE>(h); }
HANDLE handle_of(const screen& s) { return handle_of(s.device); }

bool screen_info(HANDLE h, CONSOLE_SCREEN_BUFFER_INFO& info) { return GetConsoleScreenBufferInfo(h, &info) != 0; }

int window_columns(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Right - info.srWindow.Left + 1; }
int window_rows(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Bottom - info.srWindow.Top + 1; }

}  // namespace

screen open_screen() {
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return {};
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) {
    CloseHandle(console);
    return {};
  }
  return {.open = true, .device = reinterpret_cast<handle>(console)};
}

void close_screen(const screen& s) { CloseHandle(handle_of(s)); }

screen_size size_of(const screen& s) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen_info(handle_of(s), info)) return {window_columns(info), window_rows(info)};
  return {};
}

// No notice comes of a console window's new size: it is asked for each time
// it matters (one call, at most as often as the indicator turns).
bool size_changed(const screen&) { return true; }

// A console has no modes of its own: it is cleared.
void reset_screen(const screen& s) { clear_screen(s); }

// As cls does it: every cell of the buffer blank in the console's colours,
// the cursor at the top-left (the window follows it there).
void clear_screen(const screen& s) {
  const HANDLE console = handle_of(s);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!screen_info(console, info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(console, L' ', cells, {0, 0}, &done);
  FillConsoleOutputAttribute(console, info.wAttributes, cells, {0, 0}, &done);
  SetConsoleCursorPosition(console, {0, 0});
}

// Columns and rows count from the top-left of the window, as on a terminal;
// a window made smaller since the program started keeps the cursor in it.
void place_cursor(const screen& s, cursor_position at) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!screen_info(handle_of(s), info) || at.column > window_columns(info) || at.row > window_rows(info)) return;
  SetConsoleCursorPosition(handle_of(s), {static_cast<SHORT>(info.srWindow.Left + at.column - 1),
                                          static_cast<SHORT>(info.srWindow.Top + at.row - 1)});
}

bool ask_cursor(const screen& s, cursor_position& at) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!screen_info(handle_of(s), info)) return false;
  at = {info.dwCursorPosition.X - info.srWindow.Left + 1, info.dwCursorPosition.Y - info.srWindow.Top + 1};
  return true;
}

// A process has one console: any handle that is a screen of it shows there.
bool shows(const screen&, handle h) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  return screen_info(handle_of(h), info);
}

// A console has no background jobs: a program in it is always its own.
bool in_foreground(const screen&) { return true; }

}  // namespace platform::system
