// Between the code that POSIX and WASI share (this folder) and the two
// systems: the few places where they differ inside a shared primitive,
// which each system's folder answers, and the helpers that the shared code
// lends to the systems' own primitives. Nothing above the system folders
// sees this; system.h stays the one list of what a system supplies.
#pragma once

#include <cstdint>
#include <span>

#include "system.h"

namespace platform::system {

// --- what each system answers (posix/, wasi/) ---------------------------------

// A write found its reader gone (EPIPE). Where SIGPIPE has already ended
// the program (POSIX) nothing is left to do, and the write fails; a system
// without signals ends the program here as the signal would have.
void reader_gone();

// True when a file's inode, with its device, says which file it is, so
// that two descriptors with the same numbers are one file (a host that
// does not number its files gives 0).
bool inode_known(std::uint64_t inode);

// True when every terminal a program can write to is one and the same (a
// system with a single host terminal and no /dev/tty to name another),
// whatever numbers fstat gives.
bool terminals_are_one();

// --- what the shared code lends them (unix/) -----------------------------------

// The command line as start gives it: word 0 always there, if empty when
// the caller gave none.
std::span<const char* const> command_words(int argc, char** argv);

// False when TERM says the terminal cannot place the cursor (dumb, or none
// named): then there is no screen, only plain text.
bool term_places_cursor();

}  // namespace platform::system
