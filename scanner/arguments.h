// wordsift's command line: the file, then up to four switches or word
// lengths; and its help screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scan_settings.h"

namespace scanner {

// The settings, or nothing when the help screen is to be shown: no argument
// at all, or "/?" among arguments 2 to 5. The first argument is always the
// file; arguments 2 to 5 are switches (exactly "/q", "/Q", "/e", "/E", "/s",
// "/S", "/?") or else word lengths; later arguments are ignored.
std::optional<scan_settings> parse_arguments(std::span<const char* const> arguments);

// An argument's numeric value, as the C runtime's atoi read it: leading
// white space, one sign, digits up to the first other character (none gives
// 0); taken modulo 65536 as a signed 16-bit number.
std::int16_t numeric_value(std::string_view argument);

// The 14-line help screen, "\n" line ends (the text stream makes them CR LF).
std::string_view help_screen();

}  // namespace scanner
