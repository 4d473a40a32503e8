// The two bytes that text mode treats apart, the same for every system and
// core: a carriage return is read but is no character of the text, and the
// first Ctrl-Z ends the text.
#pragma once

namespace text_mode {

inline constexpr char carriage_return = 0x0D;
inline constexpr char end_of_text = 0x1A;  // Ctrl-Z

}  // namespace text_mode
