// The texts' example sessions and the table of cases, as JSON on standard
// output, for the page's tests, which run in a browser and cannot link the
// C++ that reads them:
//   web_fixtures examples TEXT...   the sessions of each text (a .md file,
//                                   or a manual page), behind "$ "
//   web_fixtures cases              the table's cases that run on WASI
//                                   without a fault seam
// Bytes that need not be text (a case's files, input and output) are
// written in base64, so that every byte goes through unchanged.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "examples.h"
#include "program_cases.h"

namespace {

using program_cases::program_case;
using testing_support::example_session;

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string base64(std::string_view bytes) {
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[group >> 18 & 63];
    out += digits[group >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[group & 63] : '=';
  }
  return out + "\"";
}

template <typename T, typename Write>
std::string json_array(const std::vector<T>& items, Write write) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += write(items[i]);
  }
  return out + "]";
}

// The parts one after another (appended, never prepended).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

std::string session_json(const example_session& s) {
  const auto command_json = [](const testing_support::example_command& c) {
    return joined({"{\"command\":", json_string(c.command), ",\"shown\":", json_array(c.shown, json_string), "}"});
  };
  return joined({"{\"where\":", json_string(s.where), ",\"problem\":", json_string(s.problem),
                 ",\"commands\":", json_array(s.commands, command_json), "}"});
}

std::string case_json(const program_case& c) {
  const char* names[] = {"rustik", "abctally", "wordsift"};
  const auto file_json = [](const auto& f) { return joined({"[", json_string(f.first), ",", base64(f.second), "]"}); };
  return joined({"{\"name\":", json_string(program_cases::test_name(c)), ",\"program\":",
                 json_string(names[static_cast<int>(c.which)]), ",\"args\":", json_array(c.args, json_string),
                 ",\"files\":", json_array(c.files, file_json), ",\"input\":", base64(c.input),
                 ",\"out\":", base64(c.out), ",\"err\":", base64(c.err),
                 ",\"exitCode\":", std::to_string(c.exit_code), "}"});
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (!words.empty() && words[0] == "cases" && words.size() == 1) {
    std::vector<program_case> cases;
    for (const program_case& c : program_cases::cases_on(program_cases::wasi_system))
      if (!c.needs_fault_seam()) cases.push_back(c);
    std::printf("%s\n", json_array(cases, case_json).c_str());
    return 0;
  }
  if (!words.empty() && words[0] == "examples" && words.size() > 1) {
    std::string out = "[";
    for (std::size_t i = 1; i < words.size(); ++i) {
      const auto kind = words[i].ends_with(".md") ? testing_support::text_kind::markdown : testing_support::text_kind::man_page;
      if (i > 1) out += ',';
      out += joined({"{\"text\":", json_string(words[i]), ",\"sessions\":",
                     json_array(testing_support::example_sessions(words[i], kind, "$ "), session_json), "}"});
    }
    std::printf("%s]\n", out.c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: web_fixtures examples TEXT... | web_fixtures cases\n");
  return 2;
}
