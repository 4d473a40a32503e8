// The keyword dump: rustik's report of its build and its whole table.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace translator {

// Texts fixed when the program is built.
struct build_stamp {
  std::string_view source_path;  // the main source file, relative to the source tree
  std::string_view time;         // "HH:MM:SS"
  std::string_view date;         // "Mon DD YYYY", day zero-padded
};

// True when an argument after the program name is exactly "/w" or "/W".
bool dump_requested(std::span<const char* const> arguments);

// The 130-line report, with "\n" line ends (the text stream makes them CR LF).
std::string dump_keywords(std::string_view program_path, const build_stamp& stamp);

}  // namespace translator
