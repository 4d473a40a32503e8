// What wordsift is asked to do: the file and how words are told and
// reported. The scanner works to it; the command line (arguments.h) fills it.
#pragma once

#include <cstdint>
#include <string>

namespace scanner {

struct scan_settings {
  std::string filename;     // as typed, whatever its length
  std::int16_t wordlen = 5;  // compared with word lengths as an unsigned 16-bit number
  bool quiet = false;        // only the words and the open failure are written
  bool exact = false;        // only words of exactly wordlen characters
  bool nospaces = false;     // a space ends a word instead of belonging to it
};

}  // namespace scanner
