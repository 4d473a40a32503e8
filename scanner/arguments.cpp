/*
 * Turns the command line into scan settings and supplies the help text for when there are none.
 * parse_arguments takes the file name first, then reads up to four more arguments in order,
 * passing whatever matches no switch to numeric_value. An empty result tells the caller to print
 * help_screen() instead of scanning. Only the help text, built on first use, outlives a call.
 */
#include "arguments.h"

#include <array>

namespace scanner {
namespace {

constexpr std::size_t help_width = 78;

// Lines 1 to 11 and 14 are padded with blanks to 78 columns; 12 and 13 hold
// tabs as the original had them.
constexpr std::array<std::string_view, 14> help_lines = {
    "WORDSIFT",
    "  Scans binary files for text strings.",
    "",
    "  Usage:",
    "    WORDSIFT[.EXE] filename [wordlen] [/Q] [/S] [/E] [/?]",
    "",
    "  filename: This argument is required. Indicates the file to be parsed.",
    "  wordlen:  Optional. A text string must be this long to qualify as a word.",
    "  /Q        Quiet mode.  Output only the words found and error messages.",
    "  /S        No spaces.  Does not count space characters as part of a word.",
    "  /E        Outputs only words of EXACTLY 'wordlen' characters. Default is off",
    "  /?        Shows this help screen.            \t\t                       \t  ",
    "                                                  \t\t\t                    ",
    "  Rebuilt from the DOS original; its README lists what differs from it.",
};

// Keeps the padding in build_help_screen sound: a line over 78 bytes would make its unsigned
// subtraction wrap to a huge count.
static_assert([] {
  for (std::size_t i = 0; i < help_lines.size(); ++i)
    if (i != 11 && i != 12 && help_lines[i].size() > help_width) return false;
  return help_lines[11].size() == 75 && help_lines[12].size() == 73;
}());

std::string build_help_screen() {
  std::string screen;
  for (std::size_t i = 0; i < help_lines.size(); ++i) {
    screen += help_lines[i];
    if (i != 11 && i != 12) screen.append(help_width - help_lines[i].size(), ' ');
    screen += '\n';
  }
  return screen;
}

bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::int16_t numeric_value(std::string_view argument) {
  std::size_t i = 0;
  while (i < argument.size() && is_white_space(argument[i])) ++i;
  bool negative = false;
  // Only one sign is taken: in "+-5" the '-' then stops the digit loop at once, giving 0.
  if (i < argument.size() && (argument[i] == '+' || argument[i] == '-')) negative = argument[i++] == '-';
  std::uint16_t value = 0;  // wraps: the value is taken modulo 65536 anyway
  for (; i < argument.size() && argument[i] >= '0' && argument[i] <= '9'; ++i)
    value = static_cast<std::uint16_t>(value * 10 + (argument[i] - '0'));
  // "-1" becomes 65535 here and -1 in the signed result; "65541" has already wrapped to 5.
  if (negative) value = static_cast<std::uint16_t>(0 - value);
  return static_cast<std::int16_t>(value);
}

std::optional<scan_settings> parse_arguments(std::span<const char* const> arguments) {
  if (arguments.size() < 2) return std::nullopt;
  scan_settings settings;
  settings.filename = arguments[1];
  for (std::size_t i = 2; i < arguments.size() && i <= 5; ++i) {
    std::string_view a(arguments[i]);
    if (a == "/q" || a == "/Q") {
      settings.quiet = true;
    } else if (a == "/e" || a == "/E") {
      settings.exact = true;
    } else if (a == "/s" || a == "/S") {
      settings.nospaces = true;
    } else if (a == "/?") {
      return std::nullopt;
    } else {
      // The last such argument wins, so "7 /x" sets 7, then 0, and ends with the default of 5
      // below.
      settings.wordlen = numeric_value(a);  // an unknown switch too: its value is 0
    }
  }
  if (settings.wordlen == 0) settings.wordlen = 5;
  return settings;
}

std::string_view help_screen() {
  // Static, so that the returned view stays valid after the call.
  static const std::string screen = build_help_screen();
  return screen;
}

}  // namespace scanner
