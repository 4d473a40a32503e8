// Everything a system supplies to the platform layer, and nothing more:
// platform/posix/, platform/windows/, platform/dos/ and platform/wasi/ each
// implement this list for their system (the build picks one; its folder is
// the platform library's own; POSIX and WASI share what they do alike in
// platform/unix/), and everything else in platform/ (text mode, buffering,
// the write loop, error lines, the console's bounds and cursor tracking) is
// written once above it. Handles, error codes and their texts are the
// system's own. Nothing here looks up into the layer built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::system {

// --- errors ------------------------------------------------------------------

// An error as the build's system numbers it: errno on POSIX, GetLastError's
// code on Windows, DOS's error code. The number is the system's own and
// only the system's error_text reads it; the type keeps it from being taken
// for another number (an exit code, a count) or for another system's.
class error_code {
 public:
  constexpr error_code() = default;  // no error
  constexpr explicit error_code(int number) : number_(number) {}

  constexpr int number() const { return number_; }
  constexpr explicit operator bool() const { return number_ != 0; }
  constexpr bool operator==(const error_code&) const = default;

 private:
  int number_ = 0;
};

// The system's words for one of its error codes.
std::string error_text(error_code error);

// What a device that failed to read, or to write, gives (EIO; Windows and
// DOS have a read fault and a write fault): a failing disk's errors, and
// those that the fault seam makes (fault_seam.h).
extern const error_code read_fault;
extern const error_code write_fault;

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
  error_code error{};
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

// True when h is a terminal that may take bytes 0x80 to 0x9F as C1 control
// codes (a VT terminal in 8-bit mode), rather than as letters of a code
// page (a Windows console) or glyphs (DOS's screen).
bool takes_c1_controls(handle h);

// True when a and b write to one and the same place (`> log 2>&1`), so that
// what one leaves unfinished on a line, the other continues.
bool same_destination(handle a, handle b);

// True when output writes into the same regular file that input reads, at
// a place the reading could still come to, so that the program would read
// what it wrote (`prog f >> f`, `prog < f >> f`): there is unread data and
// the output appends (or writes at the end) or writes at or before where
// the reading stands. A file truncated by the redirection (`prog f > f`)
// has nothing left to read. Known by the file's identity: device and inode
// (POSIX), volume serial number and file index (Windows); DOS gives no
// cheap identity of an open file, and says false.
bool reads_own_output(handle input, handle output);

// Opens a file for reading, or says why it cannot; a directory cannot be.
handle open_for_reading(const char* path, error_code& error);
void close(handle h);

// The blocks that streams read and write unless told otherwise: what suits
// the system's calls and its memory (dos/ and wasi/block_sizes.cpp; Linux and Windows
// share hosted_block_sizes.cpp).
extern const std::size_t input_block_size;
extern const std::size_t output_block_size;
// For a named file whose bytes are taken once as they come: larger, since
// a file never keeps a read waiting.
extern const std::size_t file_block_size;

// --- one file read by several threads at once (<system>/file_parts.cpp) ------
// Only a build with threads (DOSTEXT_THREADS) asks for these; DOS has none.

// Where the reads of a regular file stand now and where the file ends, in
// bytes from its start; none for anything else (a pipe, a terminal, a
// device), whose bytes cannot be read out of order.
struct file_extent {
  std::uint64_t from = 0, to = 0;
};
std::optional<file_extent> regular_file_extent(handle h);

// Reads up to size bytes from that offset of a regular file (pread): calls
// from several threads at once read at once. Where the handle's own reads
// stand afterwards is the system's affair (POSIX leaves it, Windows moves
// it behind the bytes read). No bytes and no error is the end of the file.
transfer read_at(handle h, std::uint64_t offset, char* data, std::size_t size);

// Puts the handle's own reads at that offset of a regular file, where a
// read of it would have left them: the next program to read the same
// descriptor (`(rustik; cat) < file`) goes on from there.
void move_reads_to(handle h, std::uint64_t offset);

// How many processors the process may run on (its affinity, a quota on its
// processor time), at least 1.
unsigned usable_processors();

// --- the process -------------------------------------------------------------

// Readies the process as the programs expect it, and gives the command line
// as the words they work on, word 0 the program as it was started (always
// there, if empty).
std::span<const char* const> start(int argc, char** argv);

// Ends the process at once with that exit code, writing out nothing more
// (what the streams hold in their buffers is lost).
[[noreturn]] void end_process(int code);

// The full path of the running program, as the system tells it (argv0 when
// it cannot tell).
std::string program_path(const char* argv0);

// A clock that only goes forward, in milliseconds from any start.
std::uint64_t milliseconds();

// The value of the environment variable of that name, if it is set.
std::optional<std::string> environment_variable(const char* name);

// --- the screen (<system>/console.cpp) ---------------------------------------
// The screen the program was started from, on which text can be placed,
// even when the standard streams are redirected. Only a screen that
// open_screen gave is passed to the others.

// An open screen: the handle the system drives it through (a terminal's
// descriptor, a console buffer's HANDLE; none on DOS, which draws through
// the BIOS), and the colours it is blanked in where the system must be told
// them (DOS: those found under the cursor at the start).
struct screen {
  bool open = false;
  handle device = no_handle;
  std::uint8_t colours = 0;
};

// A cell of the screen, counted from 1 at the top-left.
struct cursor_position {
  int column = 1;
  int row = 1;
  bool operator==(const cursor_position&) const = default;
};

struct screen_size {
  int columns = 80, rows = 25;
};

// The screen, or one not open when the program has none that it can drive.
screen open_screen();
void close_screen(const screen& s);

screen_size size_of(const screen& s);
// True when the screen may have changed its size since the last call (a
// terminal window made smaller or larger): size_of tells the new one.
bool size_changed(const screen& s);

// The screen in its 80 by 25 colour text mode, where the system has modes,
// blanked, with the cursor at column 1, row 1.
void reset_screen(const screen& s);
// Blanks the screen in its colours and puts the cursor at column 1, row 1.
void clear_screen(const screen& s);
// Puts the cursor on a cell of the screen (the caller has checked that it
// is on it).
void place_cursor(const screen& s, cursor_position at);
// Sets at to where the cursor stands, if the system can tell; false, at
// untouched, when it cannot (the caller tracks the cursor itself).
bool ask_cursor(const screen& s, cursor_position& at);
// True when writing to h puts text on the screen.
bool shows(const screen& s, handle h);
// True when the screen is the program's to draw on: its terminal's
// foreground is the program's process group (a job run with `&`, or put in
// the background, is not; its writes there would stop it with SIGTTOU, or
// mix with the foreground's). Asked before each drawing.
bool in_foreground(const screen& s);

}  // namespace platform::system
