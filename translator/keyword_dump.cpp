#include "keyword_dump.h"

#include <charconv>

#include "keyword_table.h"

namespace translator {
namespace {
constexpr double version = 2.8;
}

bool dump_requested(std::span<const char* const> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string_view argument(arguments[i]);
    if (argument == "/w" || argument == "/W") return true;
  }
  return false;
}

std::string dump_keywords(std::string_view program_path, const build_stamp& stamp) {
  char version_text[16];
  auto printed = std::to_chars(std::begin(version_text), std::end(version_text), version, std::chars_format::fixed, 3);

  std::string report;
  report.append("Word Dump for ").append(program_path).append(" (").append(stamp.source_path).append(") v");
  report.append(version_text, printed.ptr).append("\n");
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
