// Texts of wordsift and abctally that several tests expect, spelled out
// once, here, and never taken from the programs' code. Line feeds as LF, as
// the cores produce them; crlf() gives what a stream writes.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// wordsift's 14-line help screen: lines padded with blanks to 78 columns,
// but for the two that hold tabs.
std::string wordsift_help_screen();

// wordsift's report on a file without /Q: examining is "at least 5" or
// "exactly 5", words the found words' lines (empty: none found), summary
// the last line.
std::string wordsift_report(const std::string& file, const std::string& examining, const std::string& words,
                            const std::string& summary);

// abctally's usage screen: the title with the program's path, then eight
// lines padded with blanks to 55 columns.
std::string abctally_usage_screen(const std::string& program_path);

// abctally's 13 chart rows for a text holding only b and d, five times
// each, as a screen shows them (without trailing blanks).
std::vector<std::string> b_and_d_rows();

}  // namespace testing_support
