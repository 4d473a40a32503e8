/*
 * Joins the expected texts from literals, with local pad helpers that fill lines up to a fixed
 * width, so that a comparison notices even one blank too few. The functions share no state, and
 * the texts depend on nothing but the arguments.
 */
#include "program_texts.h"

#include <cstddef>

namespace testing_support {

std::string wordsift_help_screen() {
  // Text must not exceed 78 characters: the unsigned difference would wrap to a huge count and the
  // string constructor would throw. "WORDSIFT", for one, gets 70 blanks.
  auto pad = [](std::string text) { return text + std::string(78 - text.size(), ' ') + "\n"; };
  return pad("WORDSIFT") + pad("  Scans binary files for text strings.") + pad("") + pad("  Usage:") +
         pad("    WORDSIFT[.EXE] filename [wordlen] [/Q] [/S] [/E] [/?]") + pad("") +
         pad("  filename: This argument is required. Indicates the file to be parsed.") +
         pad("  wordlen:  Optional. A text string must be this long to qualify as a word.") +
         pad("  /Q        Quiet mode.  Output only the words found and error messages.") +
         pad("  /S        No spaces.  Does not count space characters as part of a word.") +
         pad("  /E        Outputs only words of EXACTLY 'wordlen' characters. Default is off") +
         "  /?        Shows this help screen." + std::string(12, ' ') + "\t\t" + std::string(23, ' ') + "\t  \n" +
         std::string(50, ' ') + "\t\t\t" + std::string(20, ' ') + "\n" +
         pad("  Rebuilt from the DOS original; its README lists what differs from it.");
}

std::string wordsift_report(const std::string& file, const std::string& examining, const std::string& words,
                            const std::string& summary) {
  // Without words the heading goes as well. The words bring their own line feeds, so the one
  // before "Closing file" makes a blank line.
  return "Opening file " + file + "...\nExamining file for words of " + examining + " chars.\n" +
         "Beginning search...\n" + (words.empty() ? "" : "\nWords found:\n" + words) + "\nClosing file\n" + summary +
         "\n";
}

std::string abctally_usage_screen(const std::string& program_path) {
  auto pad = [](std::string text) { return text + std::string(55 - text.size(), ' ') + "\n"; };
  // The title is not padded, so a path of any length is fine here.
  return "ABCTALLY.EXE (" + program_path + ")\n" + pad("Displays the letter frequency of any text file.") + pad("") +
         pad("Usage:") + pad("   ABCTALLY[.EXE] filename") + pad("") + pad("") +
         pad("Counts A to Z, either case, and ranks them by count.") +
         pad("Rebuilt from the DOS original: see its README.");
}

std::vector<std::string> b_and_d_rows() {
  // B and D lead because they alone have a count; the other letters follow in alphabetical order.
  // Row 0 thus pairs B = 5 with N = 0.
  const std::string left = "BDACEFGHIJKLM", right = "NOPQRSTUVWXYZ";
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < 13; ++r)
    rows.push_back(std::string(1, left[r]) + " = " + (r < 2 ? "5      " : "0      ") + std::string(22, ' ') + right[r] +
                   " = 0");
  return rows;
}

}  // namespace testing_support
