// Everything a system supplies to the platform layer, and nothing more:
// platform/posix/, platform/windows/ and platform/dos/ each implement this
// list for their system (the build picks one; its folder is the platform
// library's own), and everything else in platform/ (text mode, buffering,
// the write loop, error lines, the console's bounds and cursor tracking) is
// written once above it. Handles, error codes and their texts are the
// system's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "cursor_model.h"

namespace platform::system {

// --- streams and files -------------------------------------------------------

// A descriptor, a Windows HANDLE or a DOS handle.
using handle = std::intptr_t;
inline constexpr handle no_handle = -1;

enum class standard_stream { input, output, error };
handle standard_handle(standard_stream which);

// What one call moved: some bytes, or none and the system's error code.
// Reading, no bytes and no error is the end of the data.
struct transfer {
  std::size_t bytes = 0;
  int error = 0;
};

// Waits for and reads at least one byte, up to size; a call interrupted
// before it moved anything is made again.
transfer read(handle h, char* data, std::size_t size);

// Writes at least one byte or fails. A reader that has gone away (a closed
// pipe) ends the program the system's default way, without a word.
transfer write(handle h, const char* data, std::size_t size);

// True when a read of h would not wait.
bool input_waiting(handle h);

// True when no read of h ever waits, whatever is asked when (a disk file,
// not a pipe, a terminal or a device): input_waiting would always say so.
bool never_waits(handle h);

// True when h is a terminal (a console) rather than a file or a pipe.
bool is_terminal(handle h);

// True when h is a terminal that interprets the escape sequences written to
// it (moves its cursor, changes its colours) rather than showing them.
bool interprets_escapes(handle h);

// True when a and b write to one and the same place (`> log 2>&1`), so that
// what one leaves unfinished on a line, the other continues.
bool same_destination(handle a, handle b);

// Opens a file for reading, or says why it cannot; a directory cannot be.
handle open_for_reading(const char* path, int& error);
void close(handle h);

// The system's words for one of its error codes.
std::string error_text(int error);

// The blocks that streams read and write unless told otherwise: what suits
// the system's calls and its memory (<system>/block_sizes.cpp).
extern const std::size_t input_block_size;
extern const std::size_t output_block_size;
// For a named file whose bytes are taken once as they come: larger, since
// a file never keeps a read waiting.
extern const std::size_t file_block_size;

// --- the process -------------------------------------------------------------

// Readies the process as the programs expect it, and gives the command line
// as the words they work on, word 0 the program as it was started (always
// there, if empty).
std::span<const char* const> start(int argc, char** argv);

// The full path of the running program, as the system tells it (argv0 when
// it cannot tell).
std::string program_path(const char* argv0);

// A clock that only goes forward, in milliseconds from any start.
std::uint64_t milliseconds();

// --- the screen (<system>/console.cpp) ---------------------------------------
// The screen the program was started from, on which text can be placed,
// even when the standard streams are redirected. Only a handle that
// open_screen gave is passed to the others.

// The screen, or no_handle when the program has none that it can drive.
handle open_screen();
void close_screen(handle screen);

struct screen_size {
  int columns = 80, rows = 25;
};
screen_size size_of(handle screen);
// True when the screen may have changed its size since the last call (a
// terminal window made smaller or larger): size_of tells the new one.
bool size_changed(handle screen);

// The screen in its 80 by 25 colour text mode, where the system has modes,
// blanked, with the cursor at column 1, row 1.
void reset_screen(handle screen);
// Blanks the screen in its colours and puts the cursor at column 1, row 1.
void clear_screen(handle screen);
// Puts the cursor on a cell of the screen (the caller has checked that it
// is on it).
void place_cursor(handle screen, cursor_position at);
// Sets at to where the cursor stands, if the system can tell; false, at
// untouched, when it cannot (the caller tracks the cursor itself).
bool ask_cursor(handle screen, cursor_position& at);
// True when writing to h puts text on the screen.
bool shows(handle screen, handle h);

}  // namespace platform::system
