// The example sessions of the texts a user reads (the README, the manual
// pages, the DOS and Windows READMEs), read from the texts themselves, so
// that the tests run each command on its system and compare what its screen
// then shows with what the text shows: an example that drifts fails.
//
// A text's sessions are tried in order in one folder, as a reader would:
// a later one may use a file an earlier one made. A session is a list of
// commands, each a line behind the system's prompt
// ("$ " or "C:\>"), followed by the lines it leaves on a screen cleared
// before it, trailing blanks and blank rows aside (a text cannot show them).
// Where sessions stand:
//   Markdown   in a ```console block
//   man page   between .EX and .EE (\e, \-, \& and \(aq read as they print)
//   plain text in a block indented by four blanks whose first line is a
//              command; blank lines inside belong to it
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct example_command {
  std::string command;              // without the prompt
  std::vector<std::string> shown;   // the rows it leaves on the screen
};

struct example_session {
  std::string where;  // file:line of its first command
  std::vector<example_command> commands;
  std::string problem;  // what could not be read, when not empty
};

enum class text_kind { markdown, man_page, plain };

// The sessions of the file at path; one whose problem names the file when it
// cannot be read or holds none.
std::vector<example_session> example_sessions(const std::string& path, text_kind kind, std::string_view prompt);

// What a screen shows as the rows an example compares: trailing blanks
// dropped from each row, and the blank rows at the end dropped.
std::vector<std::string> shown_rows(std::vector<std::string> rows);

// A command that a text's table of exit codes names beside a code, as in
// "2 the help screen has been shown (WORDSIFT FILE /? or no argument)" or
// "| rustik | 2 | keyword table printed (`/w`) |": each alternative in the
// parentheses that end a row of a program's code, "no argument" or the
// program's arguments (switches, numbers, FILE for a file that exists).
struct exit_code_claim {
  std::string where;  // file:line
  std::string program;  // in lower case
  std::vector<std::string> arguments;
  int exit_code = 0;
};

// The claims of the file at path; none when it cannot be read.
std::vector<exit_code_claim> exit_code_claims(const std::string& path);

// The rows one a line, numbered, for failure messages.
std::string numbered(const std::vector<std::string>& rows);

}  // namespace testing_support
