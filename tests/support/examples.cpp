/*
 * Reads a text's lines and turns them into expectations a test can compare: example sessions, and
 * claims about exit codes. Both readers start from the same line splitting, so a line's index plus
 * one is the number in where. The session reader gathers one block at a time in the way its kind
 * of text marks it, then cuts the block at the prompts. The claim reader goes row by row and
 * carries the program's name down to rows that give only a code. What cannot be read as an example
 * comes back as a session with a problem, not as an exception.
 */
#include "examples.h"

#include <fstream>
#include <iterator>

namespace testing_support {
namespace {

// LF and CR LF texts give the same lines. A last line without a line end counts, and a final LF
// adds no empty line: "a\r\n\nb" gives "a", "" and "b".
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
    std::string_view rest = line.substr(i + 1);
    if (rest.starts_with("e")) {
      out += '\\';
      i += 1;
    } else if (rest.starts_with("-")) {
      out += '-';
      i += 1;
    } else if (rest.starts_with("&")) {
      // Prints nothing, so a page can put it before a dot that would otherwise begin a request.
      i += 1;
    } else if (rest.starts_with("(aq")) {
      out += '\'';
      // Only the name behind the backslash is skipped here; the loop's own step passes the
      // backslash itself.
      i += 3;
    } else {
      // Also reached by a backslash at the end of the line, where rest is empty.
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
  // Trimmed only once the block is complete, since a blank row counts as trailing only when no
  // other row follows it.
  for (example_command& c : session.commands) c.shown = shown_rows(std::move(c.shown));
  if (session.commands.empty()) session.problem = where + ": an example without a command";
  return session;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // Gives word a known state again after the move.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool is_program(const std::string& word) {
  const std::string name = lower(word);
  return name == "rustik" || name == "abctally" || name == "wordsift";
}

// At most three digits, which also keeps the later std::stoi within range.
bool is_code(const std::string& word) {
  return !word.empty() && word.size() <= 3 && word.find_first_not_of("0123456789") == std::string::npos;
}

// An alternative in the parentheses as a command's arguments, or false when
// it is not one (words of prose, such as "usage screen").
bool command_of(const std::string& program, std::string_view alternative, std::vector<std::string>& arguments) {
  arguments.clear();
  std::vector<std::string> words = words_of(alternative);
  // The one case that succeeds with an empty argument list; otherwise no words left means no
  // command.
  if (words.size() == 2 && words[0] == "no" && words[1] == "argument") return true;
  if (!words.empty() && lower(words[0]) == program) words.erase(words.begin());
  for (const std::string& word : words)
    if (!(word.starts_with('/') || word == "FILE" || is_code(word))) return false;
  arguments = words;
  return !words.empty();
}

}  // namespace

std::vector<exit_code_claim> exit_code_claims(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<exit_code_claim> claims;
  std::string program;  // of the row above, for the rows that give only a code
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string row = lines[n];
    // Blanks in place of table bars and backquotes let a Markdown row and a plain row be read
    // alike.
    for (char& c : row)
      if (c == '|' || c == '`') c = ' ';
    std::vector<std::string> words = words_of(row);
    if (words.empty()) continue;
    if (is_program(words[0])) {
      program = lower(words[0]);
      words.erase(words.begin());
    } else if (!is_code(words[0])) {
      // A row of other text ends the program's reach, so a number further down is not taken for
      // its code. Rows without words leave it standing.
      program.clear();
      continue;
    }
    if (program.empty() || words.empty() || !is_code(words[0])) continue;
    const std::size_t close = row.find_last_not_of(' ');
    const std::size_t open = row.rfind('(');
    if (row[close] != ')' || open == std::string::npos) continue;
    std::string_view inside = std::string_view(row).substr(open + 1, close - open - 1);
    for (;;) {
      // "WORDSIFT FILE /? or no argument" gives two claims, one with FILE and /?, one with no
      // arguments. An alternative that is prose is dropped without losing the others.
      const std::size_t or_at = inside.find(" or ");
      exit_code_claim claim{path + ":" + std::to_string(n + 1), program, {}, std::stoi(words[0])};
      if (command_of(program, inside.substr(0, or_at), claim.arguments)) claims.push_back(claim);
      if (or_at == std::string_view::npos) break;
      inside.remove_prefix(or_at + 4);
    }
  }
  return claims;
}

std::vector<std::string> shown_rows(std::vector<std::string> rows) {
  // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole row goes.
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
    // Taken before the loops below move i, so it names the line that opens the block.
    const std::string where = path + ":" + std::to_string(i + 1);
    std::vector<std::string> block;
    if (kind == text_kind::markdown && lines[i] == "```console") {
      for (++i; i < lines.size() && lines[i] != "```"; ++i) block.push_back(lines[i]);
    } else if (kind == text_kind::man_page && lines[i] == ".EX") {
      for (++i; i < lines.size() && lines[i] != ".EE"; ++i) {
        std::string printed;
        if (lines[i].starts_with(".") || !unescaped(lines[i], printed)) {
          // The problem becomes a session of its own; the rows gathered before it are still read
          // as another below.
          sessions.push_back({where, {}, path + ":" + std::to_string(i + 1) + ": not plain example text"});
          break;
        }
        block.push_back(printed);
      }
    } else if (kind == text_kind::plain && lines[i].starts_with(indent + std::string(prompt))) {
      // Starts at i itself, because the opening line is already a command.
      for (; i < lines.size() && (lines[i].empty() || lines[i].starts_with(indent)); ++i)
        block.push_back(lines[i].empty() ? "" : lines[i].substr(indent.size()));
      // The loop stopped on the first line outside the block; stepping back lets the outer loop
      // look at it.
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
