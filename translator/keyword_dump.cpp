/*
 * Recognises the switch that asks for the keyword report and builds that report as one string.
 * main calls dump_requested first and, when it is true, writes the result of dump_keywords instead
 * of filtering. The report joins the program path, the build stamp, a version text fixed at
 * compile time and the rows of the keyword table.
 */
#include "keyword_dump.h"

#include <array>

#include "keyword_table.h"

namespace translator {
namespace {

constexpr double version = 2.8;

// The version with three decimals, as "%.3f" prints it, worked out when the
// program is built: no floating-point formatting (nor arithmetic) at run
// time, which the smallest targets do not have.
constexpr std::array<char, 16> version_text = [] {
  std::array<char, 16> text{};
  // Adding 0.5 makes the cast round to the nearest thousandth instead of cutting: 2.8 gives 2800,
  // hence "2.800".
  auto thousandths = static_cast<unsigned long>(version * 1000 + 0.5);
  char digits[16];
  std::size_t n = 0;
  // Yields the last digit first, so the next loop reverses them; n == 0 keeps a "0" for versions
  // below 1.
  for (unsigned long whole = thousandths / 1000; n == 0 || whole > 0; whole /= 10)
    digits[n++] = static_cast<char>('0' + whole % 10);
  std::size_t at = 0;
  while (n > 0) text[at++] = digits[--n];
  text[at++] = '.';
  text[at++] = static_cast<char>('0' + thousandths / 100 % 10);
  text[at++] = static_cast<char>('0' + thousandths / 10 % 10);
  text[at++] = static_cast<char>('0' + thousandths % 10);
  return text;
}();

}  // namespace

bool dump_requested(std::span<const char* const> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string_view argument(arguments[i]);
    if (argument == "/w" || argument == "/W") return true;
  }
  return false;
}

std::string dump_keywords(std::string_view program_path, const build_stamp& stamp) {
  std::string report;
  report.append("Word Dump for ").append(program_path).append(" (").append(stamp.source_path).append(") v");
  // Appends up to the first zero byte, which the zero-filled array leaves behind the digits.
  report.append(version_text.data()).append("\n");
  report.append("Compiled ").append(stamp.time).append(" / ").append(stamp.date).append("\n\n");
  report.append("Keyword-Match-List:\n\n");
  report.append("Original <---> Translated to:\n");
  report.append("^^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n");
  for (std::size_t i = 0; i < keyword_count; ++i)
    report.append(keyword(i)).append(" <---> ").append(translations[i]).append("\n");
  report.append("\n\n\n");
  return report;
}

}  // namespace translator
