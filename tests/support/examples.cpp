/*
 * Reads a whole text into lines, walks them with a single index, gathers the lines of one block at
 * a time and passes them to session_of, which splits them into commands and the rows below each.
 * Which lines open and close a block depends on the kind of text. Failures are told in a session's
 * problem field, so the result holds at least one session even for an unreadable file or one
 * without examples.
 */
#include "examples.h"

#include <fstream>
#include <iterator>

namespace testing_support {
namespace {

// A last line without a line feed still counts, and a CR before the line feed is dropped:
// "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

// A line of an .EX block as the page prints it; the escapes a page's
// examples need, and no others, so that nothing prints otherwise than read.
bool unescaped(std::string_view line, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      out += line[i];
      continue;
    }
    // The loop's own ++i passes the backslash, so the branches add just the length of what follows
    // it: 1 for "e", 3 for "(aq".
    std::string_view rest = line.substr(i + 1);
    if (rest.starts_with("e")) {
      out += '\\';
      i += 1;
    } else if (rest.starts_with("-")) {
      out += '-';
      i += 1;
    } else if (rest.starts_with("&")) {
      i += 1;
    } else if (rest.starts_with("(aq")) {
      out += '\'';
      i += 3;
    } else {
      // A backslash that ends the line comes here too, as rest is then empty.
      return false;
    }
  }
  return true;
}

// The lines of one block, read into a session behind prompt.
example_session session_of(const std::vector<std::string>& block, const std::string& where, std::string_view prompt) {
  example_session session;
  session.where = where;
  for (const std::string& line : block) {
    if (line.starts_with(prompt)) {
      session.commands.push_back({line.substr(prompt.size()), {}});
    } else if (session.commands.empty()) {
      session.problem = where + ": the example does not start with a command behind \"" + std::string(prompt) + "\"";
      return session;
    } else {
      session.commands.back().shown.push_back(line);
    }
  }
  // Trimmed once all rows are in: blank lines between a command's output and the next prompt go,
  // those inside the output stay.
  for (example_command& c : session.commands) c.shown = shown_rows(std::move(c.shown));
  if (session.commands.empty()) session.problem = where + ": an example without a command";
  return session;
}

}  // namespace

std::vector<std::string> shown_rows(std::vector<std::string> rows) {
  // For a row of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // row is erased.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::string numbered(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t r = 0; r < rows.size(); ++r) text += std::to_string(r + 1) + "|" + rows[r] + "\n";
  return text;
}

std::vector<example_session> example_sessions(const std::string& path, text_kind kind, std::string_view prompt) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{path, {}, path + ": cannot be read"}};
  const std::vector<std::string> lines = lines_of(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::string indent = "    ";
  std::vector<example_session> sessions;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string where = path + ":" + std::to_string(i + 1);
    std::vector<std::string> block;
    if (kind == text_kind::markdown && lines[i] == "```console") {
      // Stops on the closing fence, which the outer ++i then passes; a block left open runs to the
      // end of the text.
      for (++i; i < lines.size() && lines[i] != "```"; ++i) block.push_back(lines[i]);
    } else if (kind == text_kind::man_page && lines[i] == ".EX") {
      for (++i; i < lines.size() && lines[i] != ".EE"; ++i) {
        std::string printed;
        if (lines[i].starts_with(".") || !unescaped(lines[i], printed)) {
          sessions.push_back({where, {}, path + ":" + std::to_string(i + 1) + ": not plain example text"});
          break;
        }
        block.push_back(printed);
      }
    } else if (kind == text_kind::plain && lines[i].starts_with(indent + std::string(prompt))) {
      for (; i < lines.size() && (lines[i].empty() || lines[i].starts_with(indent)); ++i)
        block.push_back(lines[i].empty() ? "" : lines[i].substr(indent.size()));
      // The inner loop stopped on the first line outside the block. Stepping back lets the outer
      // ++i land on that line again, so it is examined too.
      --i;
    } else {
      continue;
    }
    sessions.push_back(session_of(block, where, prompt));
  }
  if (sessions.empty()) sessions.push_back({path, {}, path + ": holds no example"});
  return sessions;
}

}  // namespace testing_support
