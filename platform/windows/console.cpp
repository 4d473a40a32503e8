// The screen on Windows: the console the program runs in (CONOUT$, even
// when standard output and error are redirected), driven through the
// console API, which also tells where the cursor stands. The console API
// rather than VT sequences: wine's console passes the sequences through to
// its terminal but keeps its own cursor as if they were text, so that the
// two disagree (measured in tmux). Without a console (a service, a program
// started detached) CONOUT$ does not open and nothing is touched.
#include "console.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform {
namespace {

HANDLE handle_of(system::handle h) { return reinterpret_cast<HANDLE>(h); }

bool screen_info(system::handle h, CONSOLE_SCREEN_BUFFER_INFO& info) {
  return GetConsoleScreenBufferInfo(handle_of(h), &info) != 0;
}

int window_columns(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Right - info.srWindow.Left + 1; }
int window_rows(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Bottom - info.srWindow.Top + 1; }

}  // namespace

console console::open() {
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return console();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) {
    CloseHandle(screen);
    return console();
  }
  return console(reinterpret_cast<system::handle>(screen));
}

console::console(system::handle screen) : screen_(screen) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen_info(screen_, info)) {
    model_ = cursor_model(window_columns(info), window_rows(info));
    attribute_ = info.wAttributes;
  }
}

console::~console() {
  if (active()) CloseHandle(handle_of(screen_));
}

void console::set_video_mode(std::uint16_t ax) {
  if ((ax >> 8) == 0x00) clear_screen();
}

// As cls does it: every cell of the buffer blank in the console's colours,
// the cursor at the top-left (the window follows it there).
void console::clear_screen() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!active() || !screen_info(screen_, info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(handle_of(screen_), L' ', cells, {0, 0}, &done);
  FillConsoleOutputAttribute(handle_of(screen_), attribute_, cells, {0, 0}, &done);
  SetConsoleCursorPosition(handle_of(screen_), {0, 0});
  model_.cleared();
}

// Columns and rows count from the top-left of the window, as on a terminal.
void console::move_cursor(int column, int row) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!active() || !screen_info(screen_, info)) return;
  if (column < 1 || column > window_columns(info) || row < 1 || row > window_rows(info)) return;
  SetConsoleCursorPosition(handle_of(screen_), {static_cast<SHORT>(info.srWindow.Left + column - 1),
                                                static_cast<SHORT>(info.srWindow.Top + row - 1)});
  model_.place({column, row});
}

cursor_position console::cursor() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (active() && screen_info(screen_, info))
    return {info.dwCursorPosition.X - info.srWindow.Left + 1, info.dwCursorPosition.Y - info.srWindow.Top + 1};
  return model_.cursor();
}

// A process has one console: any handle that is a screen of it shows there.
bool console::shows(const stream& s) const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  return active() && screen_info(s.handle(), info);
}

void console::shown(std::string_view text) {
  if (active()) model_.shown(text);
}

}  // namespace platform
