// The ranking of the letters, and the texts abctally shows: the chart and
// the usage screen.
#include <string>
#include <utility>

#include "decimal.h"
#include "tally.h"

namespace tally {

void rank_letters(letter_table& letters, count_table& counts) {
  for (std::size_t k = 0; k + 1 < letter_count;) {
    if (counts[k] < counts[k + 1]) {
      std::swap(counts[k], counts[k + 1]);
      std::swap(letters[k], letters[k + 1]);
      k = 0;
    } else {
      ++k;
    }
  }
}

namespace {

// "%-7lu": the count, padded with blanks to at least 7 characters. Printed
// with 32-bit operations only (decimal.h), for the 16-bit build.
void append_count(std::string& text, std::uint64_t count) {
  char digits[decimal::max_digits];
  std::size_t size = decimal::write_digits(count, digits);
  text.append(digits, size);
  if (size < 7) text.append(7 - size, ' ');
}

}  // namespace

std::string chart_row(char left_letter, std::uint64_t left_count, char right_letter, std::uint64_t right_count) {
  std::string row;
  row += left_letter;
  row += " = ";
  append_count(row, left_count);
  row.append(22, ' ');
  row += right_letter;
  row += " = ";
  append_count(row, right_count);
  row += '\n';
  return row;
}

std::string chart(std::string_view file_name, const letter_table& letters, const count_table& counts) {
  std::string text = "Letter Frequency Chart for ";
  text.append(file_name).append(":\n");
  for (std::size_t r = 0; r < 13; ++r) text += chart_row(letters[r], counts[r], letters[r + 13], counts[r + 13]);
  text += "\r\nProcessing complete.\n";
  return text;
}

std::string usage_screen(std::string_view program_path) {
  static constexpr std::string_view lines[8] = {
      "Displays the letter frequency of any text file.",
      "",
      "Usage:",
      "   ABCTALLY[.EXE] filename",
      "",
      "",
      "Counts A to Z, either case, and ranks them by count.",
      "Rebuilt from the DOS original: see its README.",
  };
  std::string text = "ABCTALLY.EXE (";
  text.append(program_path).append(")\n");
  for (std::string_view line : lines) text.append(line).append(55 - line.size(), ' ').append("\n");
  return text;
}

}  // namespace tally
