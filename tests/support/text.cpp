/*
 * Each function builds its result byte by byte or piece by piece in a fresh string and keeps no
 * state between calls.
 */
#include "text.h"

#include <cstdio>

namespace testing_support {

std::string visible(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r': shown += "\\r"; break;
      // A real line break follows the escape, so the message keeps the text's own lines.
      case '\n': shown += "\\n\n"; break;
      case '\t': shown += "\\t"; break;
      // Doubled, so that a backslash in the input cannot pass for an escape.
      case '\\': shown += "\\\\"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          shown += hex;
        } else {
          shown += static_cast<char>(c);
        }
    }
  }
  return shown;
}

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A CR already there is kept: CR LF becomes CR CR LF.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string read_in_text_mode(std::string_view raw) {
  std::string text;
  for (char c : raw) {
    if (c == '\x1A') break;
    if (c != '\r') text += c;
  }
  return text;
}

}  // namespace testing_support
