// Texts for test expectations and failure messages; plain C++, the same on
// every system the tests are built for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testing_support {

// The bytes with CR, LF, tabs and other non-printing bytes made visible, for
// failure messages.
std::string visible(std::string_view bytes);

// "\n" written as "\r\n": what a text stream makes of a text.
std::string crlf(std::string_view text);

// piece, times times over.
std::string repeated(std::string_view piece, std::size_t times);

// What reading raw in text mode delivers, worked out the plain way: the
// bytes before the first Ctrl-Z, without their carriage returns.
std::string read_in_text_mode(std::string_view raw);

}  // namespace testing_support
