/*
 * Builds the table of end-to-end cases for three console programs: arguments, input and files on
 * one side, the exact bytes of both output streams and the exit code on the other. One builder per
 * program, and one for failing reads and writes, append to a single list that all() makes once and
 * cases_on narrows to a system. Two things that vary by build or place are held as marks: {STAMP},
 * which with_stamp_hidden puts into real output, and {PROGRAM}, which with_program_path replaces
 * by a path. Fault cases carry a byte count that fault_setting turns into an environment setting.
 */
#include "program_cases.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "fault_seam.h"
#include "program_texts.h"
#include "text.h"
#include "translation_rules.h"

namespace program_cases {

using testing_support::crlf;
using testing_support::repeated;

// Replaces the build time in the first "Compiled" line by {STAMP}, the mark that keyword_dump
// expects. Output that departs from the form in any character comes back unchanged, so that a
// malformed stamp still shows up as a difference in the comparison.
std::string with_stamp_hidden(std::string out) {
  // "Compiled HH:MM:SS / Mon DD YYYY": a digit wherever the form has a 9,
  // an English month where it has ???, and the rest as it stands.
  const std::string_view form = "99:99:99 / ??? 99 9999\r\n";
  const std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::string head = "\r\nCompiled ";
  std::size_t at = out.find(head);
  // The head was found, so the subtraction cannot wrap; what is left behind it must hold the whole
  // form, or the loop below would read past the end of stamp.
  if (at == std::string::npos || out.size() - at - head.size() < form.size()) return out;
  std::string_view stamp = std::string_view(out).substr(at + head.size(), form.size());
  for (std::size_t i = 0; i < form.size(); ++i) {
    // A 9 asks for a digit, and colons, blanks, the slash and the line end must match exactly. A ?
    // lets anything through here, as the month is checked as a whole below.
    bool fits = form[i] == '9' ? stamp[i] >= '0' && stamp[i] <= '9' : form[i] == '?' || stamp[i] == form[i];
    if (!fits) return out;
  }
  // The month stands at offset 11, behind "99:99:99 / ". A real one is found at a multiple of 3:
  // "Mar" at 6 passes, while "anF", found at 1 across two names, is turned down.
  std::size_t month = months.find(stamp.substr(11, 3));
  if (month == std::string_view::npos || month % 3 != 0) return out;
  // The form's last two characters, the line end, stay in place. The view stamp looks into out, so
  // it must not be used after this.
  out.replace(at + head.size(), form.size() - 2, "{STAMP}");
  return out;
}

namespace {

using namespace std::string_literals;

// --- rustik ----------------------------------------------------------------

program_case rustik(std::string name, std::string input, std::string out, std::vector<std::string> args = {}) {
  // The input is passed on as given, while the expected text is written with plain \n and gets its
  // carriage returns here. Exit code 1 is what rustik gives after an ordinary translation; the
  // keyword dump gives 2.
  return {.name = std::move(name),
          .which = program::rustik,
          .args = std::move(args),
          .input = std::move(input),
          .out = crlf(out),
          .exit_code = 1};
}

std::string keyword_dump() {
  return crlf(testing_support::keyword_dump_by_the_rules("{PROGRAM}", "translator/main.cpp", "{STAMP}"));
}

void add_rustik(std::vector<program_case>& cases) {
  // Each input line has its translation at the same place in the second list. Among the rules they
  // pin down: capital -ING stays (SINGING, KING) while Bring becomes Brin', AND is matched in any
  // case, and a colon or parenthesis belongs to its word, so that "(hello)" and "Hello:" are left
  // alone where a bare hello becomes howdy.
  cases.push_back(rustik("worked_examples",
                         "It isn't nothing, just a toy.\n"
                         "Walking and talking, anything goes!\n"
                         "Huh? My mother and father replied.\n"
                         "SINGING in the RAIN\n"
                         "going/coming\n"
                         "Hello: friend\n"
                         "(hello) hello dead.\n"
                         "ok :) bye\n"
                         "Medium dream?\n"
                         "Nothing? Anything!\n"
                         "something King KING Bring ing\n"
                         "And AND and\n",
                         "hit ain't nary a thang, jest a gee-haw whimmy-diddle.\n"
                         "moseyin' an' talkin', nothin' high-tails it!\n"
                         "What in tarnation?!? My maw an' paw hollered back.\n"
                         "SINGING in th' RAIN\n"
                         "gwine/comin'\n"
                         "Hello: buddy\n"
                         "(hello) howdy deader 'n a doornail.\n"
                         "ok (I'm jest a-kiddin') bye\n"
                         "middlin' musin'?\n"
                         "nary a thang? nothin'!\n"
                         "somethin' Kin' KING Brin' in'\n"
                         "an' an' an'\n"));
  cases.push_back(rustik("empty_input", "", ""));
  cases.push_back(rustik("no_final_delimiter", "thanks", "'preciation"));
  cases.push_back(rustik("delimiters_only", "?!, ;\n\n./", "?!, ;\n\n./"));
  cases.push_back(rustik("crlf_input", "it is\r\nthe end\r\n", "hit is\nth' end\n"));
  // Carriage returns are dropped before words are formed, so the two halves join into "it".
  cases.push_back(rustik("carriage_return_inside_a_word", "i\rt\r", "hit"));
  cases.push_back(rustik("ctrl_z_ends_input", "it\x1A" "the", "hit"));
  // The s suffix keeps the bytes behind the NUL, where a plain literal would end at "i". The NUL
  // vanishes from the word, which is then "it", but \xFF stays part of its word, and "\xFFit" has
  // no translation.
  cases.push_back(rustik("nul_and_high_bytes", "i\0t \xFFit\n"s, "hit \xFFit\n"));
  // A tab is no delimiter: "it\tis" is one unknown word and passes through, and only the last "it"
  // is translated.
  cases.push_back(rustik("tab_joins_a_word", "it\tis it", "it\tis hit"));
  cases.push_back(rustik("other_arguments_ignored", "the\n", "th'\n", {"file.txt", "-w", "/w2"}));
  cases.push_back(rustik("long_word", std::string(1000, 'x') + "ing it", std::string(1000, 'x') + "in' hit"));
  // The switch counts in either case and at either position. The first element spells out its type
  // so that the braced lists after it are taken as vectors too.
  for (auto args : {std::vector<std::string>{"/W"}, {"first", "/w"}, {"/w", "/W"}}) {
    // The number is the length of the list so far. With eleven cases before them the three are
    // called keyword_dump_11 to keyword_dump_13, so a case added above, or another builder run
    // before this one, renames them.
    cases.push_back({.name = "keyword_dump_" + std::to_string(cases.size()),
                     .which = program::rustik,
                     .args = args,
                     .input = "it is waiting\n",
                     .out = keyword_dump(),
                     .exit_code = 2});
  }
}

// --- wordsift --------------------------------------------------------------

std::string help_screen() { return crlf(testing_support::wordsift_help_screen()); }

std::string report(const std::string& file, const std::string& examining, const std::string& words,
                   const std::string& summary) {
  return crlf(testing_support::wordsift_report(file, examining, words, summary));
}

void add_wordsift(std::vector<program_case>& cases) {
  // This text is 23 bytes long, the count the reports below give. Where blanks may join words it
  // holds "the big cat" (11 characters), "ABC" and "def"; the full stop, the digits and the line
  // ends separate.
  const std::string text = "the big cat.\nABC123def\n";
  // Places input.bin in every case, even where the arguments name another file or none, so a
  // missing file has to be asked for by a name such as nosuch.txt.
  auto row = [&](std::string name, std::vector<std::string> args, std::string content, std::string out, int code) {
    cases.push_back({.name = std::move(name),
                     .which = program::wordsift,
                     .args = std::move(args),
                     .files = {{"input.bin", std::move(content)}},
                     .out = std::move(out),
                     .exit_code = code});
  };
  row("no_argument", {}, "", help_screen(), 2);
  row("help_second", {"input.bin", "/?"}, text, help_screen(), 2);
  // The help switch is honoured up to the fifth argument; the case with it in sixth place runs the
  // search instead.
  row("help_fifth_behind_others", {"input.bin", "7", "/q", "/e", "/?"}, text, help_screen(), 2);
  row("help_with_missing_file", {"nosuch.txt", "/?"}, "", help_screen(), 2);
  // The first argument is taken as a file name whatever it looks like, so this ends in the open
  // error and code 3, not in the help.
  row("help_first_is_a_file_name", {"/?"}, "", crlf("Cannot open input file /?\n"), 3);
  row("help_sixth_is_ignored", {"input.bin", "3", "/q", "/s", "/e", "/?"}, text, crlf("the\nbig\ncat\nABC\ndef\n"), 1);
  // With the default minimum of 5 only "the big cat" is long enough; "ABC" and "def" have 3
  // letters each.
  row("default_report", {"input.bin"}, text,
      report("input.bin", "at least 5", "the big cat\n", "1 words found,  23 characters parsed."), 1);
  row("length_3", {"input.bin", "3"}, text,
      report("input.bin", "at least 3", "the big cat\nABC\ndef\n", "3 words found,  23 characters parsed."), 1);
  // The switches are in capitals here and in small letters above, with the same result. Blanks now
  // separate, so "the big cat" falls into three words of exactly 3 letters, and quiet leaves only
  // the words.
  row("exact_nospaces_quiet", {"input.bin", "/E", "3", "/S", "/Q"}, text, crlf("the\nbig\ncat\nABC\ndef\n"), 1);
  // The later argument replaces the 3: /x read as a number is 0, and a length of 0 gives the
  // default of 5.
  row("unknown_switch_is_length_0", {"input.bin", "3", "/x"}, text,
      report("input.bin", "at least 5", "the big cat\n", "1 words found,  23 characters parsed."), 1);
  // One argument that holds blanks (quoted wherever a command line is a
  // string): the leading blank is skipped as atoi skips it.
  row("length_after_a_blank_in_one_argument", {"input.bin", " 3 x"}, text,
      report("input.bin", "at least 3", "the big cat\nABC\ndef\n", "3 words found,  23 characters parsed."), 1);
  // A negative length is taken as it stands and shown in the heading, and no word is found.
  row("negative_length", {"input.bin", "-3"}, text,
      report("input.bin", "at least -3", "", "0 words found,  23 characters parsed."), 1);
  row("empty_file", {"input.bin"}, "", report("input.bin", "at least 5", "", "0 words found,  0 characters parsed."), 1);
  row("empty_file_quiet", {"input.bin", "/q"}, "", "", 1);
  // Unlike the other two programs, wordsift reads on past a Ctrl-Z. It, the NUL and \xFF merely
  // separate words, which leaves four words of four letters.
  row("binary_bytes_and_ctrl_z", {"input.bin", "4", "/q"}, "\x1A\r\nword\x1A" "more\0text\xFFhere"s,
      crlf("word\nmore\ntext\nhere\n"), 1);
  row("word_at_the_very_end", {"input.bin", "/q"}, "...hello", crlf("hello\n"), 1);
  // The blank behind the word belongs to it and counts: "abcd" has 4 letters, and only with the
  // blank does it reach the default minimum of 5.
  row("trailing_spaces_written", {"input.bin", "/q"}, "abcd .", crlf("abcd \n"), 1);
  // 65535 is the last count given as a number; one byte more, in the next case, changes the
  // wording.
  row("bytes_counted_to_65535", {"input.bin"}, std::string(65535, '.'),
      report("input.bin", "at least 5", "", "0 words found,  65535 characters parsed."), 1);
  row("more_than_65535_bytes", {"input.bin"}, std::string(65536, '.'),
      report("input.bin", "at least 5", "", "0 words found, more than 65535 characters parsed."), 1);
  row("missing_file", {"nosuch.txt"}, "", crlf("Cannot open input file nosuch.txt\n"), 3);
  // Quiet drops the headings and the summary, but not the message about a file that cannot be
  // opened.
  row("missing_file_quiet", {"nosuch.txt", "/q"}, "", crlf("Cannot open input file nosuch.txt\n"), 3);
  // The file sub/x is there only so that sub exists as a directory. The helper row always places
  // input.bin, so this case is written out.
  cases.push_back({.name = "directory",
                   .which = program::wordsift,
                   .args = {"sub"},
                   .files = {{"sub/x", ""}},
                   .out = crlf("Cannot open input file sub\n"),
                   .exit_code = 3});
}

// --- abctally --------------------------------------------------------------

std::string usage_screen() { return crlf(testing_support::abctally_usage_screen("{PROGRAM}")); }

void add_abctally(std::vector<program_case>& cases) {
  std::string thousand(1000, 'e'), long_text;
  for (int i = 0; i < 3000; ++i) long_text += "The quick brown fox\r\njumps over the lazy dog. ";
  cases.push_back(chart_case("empty", "notes.txt", ""));
  cases.push_back(chart_case("one_a", "notes.txt", "a"));
  cases.push_back(chart_case("only_b_and_d", "notes.txt", "bBbBb dDdDd"));
  // A full thousand already begins the next pass: 1000 / 1000 + 1 gives two steps, "|/", the same
  // as for 1001 characters.
  cases.push_back(chart_case("exactly_1000", "notes.txt", thousand));
  cases.push_back(chart_case("1001", "notes.txt", thousand + "x"));
  cases.push_back(chart_case("carriage_returns_not_counted_toward_a_chunk", "notes.txt",
                             std::string(999, 'a') + std::string(500, '\r') + "b"));
  // The literal is split because d, e and f are hexadecimal digits and would otherwise be read as
  // part of the \x1A escape. Only "abc" counts, so the indicator takes one step.
  cases.push_back(chart_case("ctrl_z_ends_the_text", "notes.txt", "abc\x1A" "defdefdef" + thousand));
  std::string crlf_lines;
  for (int i = 0; i < 10000; ++i) crlf_lines += "ab\r\n";
  // The Ctrl-Z stands at offset 40001 of the file. Without the carriage returns the text has 10000
  // * 3 + 1 = 30001 characters, hence 31 steps, and none of the z's are counted.
  cases.push_back(chart_case("crlf_lines_and_a_ctrl_z_past_the_first_blocks", "notes.txt",
                             crlf_lines + "Q\x1A" + std::string(3000, 'z')));
  cases.push_back(chart_case("nul_does_not_stop_counting", "notes.txt", "ab\0cd"s + std::string(2500, '\0') + "zz"));
  // Bytes above 127 are no letters to the count, so apart from c, a and f every letter stays at 0.
  cases.push_back(chart_case("high_bytes", "notes.txt", "\xC4\xE4\xD6\xF6 caf\xE9"));
  cases.push_back(chart_case("long_text", "notes.txt", long_text));
  cases.push_back(chart_case("name_in_lower_case_as_typed", "mixed.txt", "Hi"));
  program_case further = chart_case("further_arguments_ignored", "notes.txt", "Hi");
  // Replaces the argument list that chart_case filled with the file name alone; the expected chart
  // stays that of notes.txt.
  further.args = {"notes.txt", "ignored", "/x"};
  cases.push_back(further);
  program_case long_name = chart_case("long_name_in_full", "a rather long file name, " + std::string(80, 'n') + ".txt", "Hi");
  long_name.systems = linux_system | windows_system | wasi_system;  // DOS names are 8.3
  cases.push_back(long_name);
  // An empty first argument counts as no file name, even with another argument behind it. The
  // lists have 0, 1 and 2 elements, which keeps the three case names apart.
  for (auto args : {std::vector<std::string>{}, {""}, {"", "x"}})
    cases.push_back({.name = "usage_" + std::to_string(args.size()),
                     .which = program::abctally,
                     .args = args,
                     .err = usage_screen(),
                     .exit_code = 1});
  // abctally reports this on standard error with code 1, where wordsift writes the same words to
  // standard output and ends with 3.
  cases.push_back({.name = "cannot_open",
                   .which = program::abctally,
                   .args = {"nosuch.txt"},
                   .err = crlf("Cannot open input file nosuch.txt\n"),
                   .exit_code = 1});
  cases.push_back({.name = "directory",
                   .which = program::abctally,
                   .args = {"sub"},
                   .files = {{"sub/x", ""}},
                   .err = crlf("Cannot open input file sub\n"),
                   .exit_code = 1});
}

// --- faults: a read or a write that fails part of the way ------------------

// The words of each system for its read fault and its write fault
// (system::read_fault and system::write_fault, as its error_text gives
// them): EIO's on Linux and in wasi-libc; DOS's and wine's for their read
// and write faults.
std::string fault_text(fault f, unsigned system) {
  // The comparison is with ==, so system must be a single system's bit; a combination of several
  // would fall through to the words used for DOS and Windows.
  if (system == linux_system) return "Input/output error";
  if (system == wasi_system) return "I/O error";
  return f == fault::read ? "Read fault" : "Write fault";
}

// What came before the failure stays written, one line tells of it, and
// the exit code says failure; a read that would fail behind a Ctrl-Z is
// never made. Each system has its own words for the failure, so each has
// a case of its own.
void add_faults(std::vector<program_case>& cases) {
  // Each case made in this loop appears once per system under the same name. The names are
  // therefore unique only in the selection for one system, not in all().
  for (unsigned system : {linux_system, windows_system, dos_system, wasi_system}) {
    const std::string read_fault = fault_text(fault::read, system), write_fault = fault_text(fault::write, system);
    // In DOSBox standard error is the screen, where abctally draws its
    // indicator's steps in one cell, the first at once and the others at
    // the screen's pace (of a clock that ticks every 55 ms), and clears it
    // for the chart.
    const bool error_on_screen = system == dos_system;
    // 14 bytes a line: the failure comes 2 bytes into line 358, inside "it".
    cases.push_back({.name = "read_fault_keeps_the_text_translated_before_it",
                     .which = program::rustik,
                     .input = repeated("it is nothing\n", 1000),
                     .out = crlf(repeated("hit is nary a thang\n", 357) + "hit"),
                     .err = "rustik: read error on standard input: " + read_fault + "\r\n",
                     .exit_code = 3,
                     .systems = system,
                     .fails = fault::read,
                     .fails_after = 5000});
    // 7 bytes a word: the failure cuts the 429th.
    cases.push_back({.name = "read_fault_keeps_the_words_found_before_it",
                     .which = program::wordsift,
                     .args = {"f"},
                     .files = {{"f", repeated("words, ", 1000)}},
                     .out = crlf("Opening file f...\nExamining file for words of at least 5 chars.\n"
                                 "Beginning search...\n\nWords found:\n" + repeated("words\n", 428) +
                                 "Error reading input file f: " + read_fault + "\n"),
                     .exit_code = 3,
                     .systems = system,
                     .fails = fault::read,
                     .fails_after = 3000});
    // Two steps of the indicator; on the screen, where the second would
    // come at the clock's pace, the failure comes within the first.
    cases.push_back({.name = "read_fault_keeps_the_indicator_and_shows_no_chart",
                     .which = program::abctally,
                     .args = {"f"},
                     .files = {{"f", std::string(5000, 'a')}},
                     .out = "Reading file, please wait....",
                     // The error line below the indicator's steps.
                     .err = (error_on_screen ? "|" : "|/") + ("\r\nabctally: error reading f: " + read_fault + "\r\n"),
                     .exit_code = 1,
                     .systems = system,
                     .fails = fault::read,
                     .fails_after = error_on_screen ? 1500u : 2500u});

    // 21 bytes a line out: the failure comes inside line 48.
    const std::string translated = crlf(repeated("hit is nary a thang\n", 100));
    cases.push_back({.name = "write_fault_keeps_the_text_written_before_it",
                     .which = program::rustik,
                     .input = repeated("it is nothing\n", 100),
                     .out = translated.substr(0, 1000),
                     .err = "rustik: write error on standard output: " + write_fault + "\r\n",
                     .exit_code = 3,
                     .systems = system,
                     .fails = fault::write,
                     .fails_after = 1000});
    // "words" and its line end take 7 bytes, so 100 bytes hold 14 whole lines and the "wo" of the
    // next.
    cases.push_back({.name = "write_fault_keeps_the_words_written_before_it",
                     .which = program::wordsift,
                     .args = {"f", "/q"},
                     .files = {{"f", repeated("words, ", 1000)}},
                     .out = crlf(repeated("words\n", 1000)).substr(0, 100),
                     .err = "wordsift: write error on standard output: " + write_fault + "\r\n",
                     .exit_code = 3,
                     .systems = system,
                     .fails = fault::write,
                     .fails_after = 100});
    // Made only for its parts: arguments, files and both expected streams are borrowed by the case
    // below, which has a name, exit code and fault of its own.
    const program_case chart = chart_case("write_fault", "f", "abc");
    // Of the 40 bytes, 29 are the "Reading file" line, 2 its line end, and the last 9 reach as far
    // as "Sorting l".
    cases.push_back({.name = "write_fault_keeps_the_chart_written_before_it",
                     .which = program::abctally,
                     .args = chart.args,
                     .files = chart.files,
                     .out = chart.out.substr(0, 40),
                     .err = (error_on_screen ? "" : chart.err + "\r\n") + "abctally: write error on standard output: " +
                            write_fault + "\r\n",
                     .exit_code = 1,
                     .systems = system,
                     .fails = fault::write,
                     .fails_after = 40});
  }
  // The text ends at its Ctrl-Z: the file behind it is never read, so that
  // a read there that would fail changes nothing.
  program_case behind_ctrl_z =
      chart_case("read_fault_behind_the_ctrl_z_is_never_met", "f", "ab\r\nc\x1A" + std::string(2494, 'x') + std::string(5000, 'y'));
  behind_ctrl_z.fails = fault::read;
  // The 6 bytes up to and including the Ctrl-Z and the 2494 x's make 2500, so the fault waits just
  // behind bytes that can still be read. The expectations stay those of chart_case: the full chart
  // and exit code 0.
  behind_ctrl_z.fails_after = 2500;
  cases.push_back(behind_ctrl_z);
}

}  // namespace

std::string fault_variable(fault f) {
  if (f == fault::none) return "";
  return f == fault::read ? platform::fault_seam::read_variable : platform::fault_seam::write_variable;
}

// Gives the setting as NAME=count, with the number of bytes that pass before the failure, or an
// empty string for a case without a fault.
std::string fault_setting(const program_case& c) {
  if (c.fails == fault::none) return "";
  return fault_variable(c.fails) + "=" + std::to_string(c.fails_after);
}

// What abctally writes for a text, worked out independently: the text as
// text mode delivers it, the counts, a stable sort, printf's format; the
// indicator's steps on standard error.
program_case chart_case(std::string name, std::string file_name, std::string_view raw) {
  // The file keeps the raw bytes, while the counts and the number of steps are both taken from the
  // text without its carriage returns and cut at the Ctrl-Z.
  const std::string text = testing_support::read_in_text_mode(raw);
  std::vector<std::pair<char, unsigned long long>> ranked;
  for (char l = 'A'; l <= 'Z'; ++l)
    ranked.emplace_back(l, std::count_if(text.begin(), text.end(), [l](char c) { return c == l || c == l + 32; }));
  // Letters with equal counts must stay in alphabetical order, as rank_letters leaves them;
  // std::sort would not promise that. The comparison has to be a strict >, since >= is no valid
  // ordering for the sort.
  std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.second > b.second; });
  std::string chart = "\nSorting letter frequency data, please wait....\nLetter Frequency Chart for " + file_name + ":\n";
  for (int r = 0; r < 13; ++r) {
    char row[128];
    // Rank r stands on the left and rank r + 13 on the right. Even two counts of 20 digits leave
    // the row well within the 128 bytes.
    std::snprintf(row, sizeof row, "%c = %-7llu                      %c = %-7llu\n", ranked[r].first, ranked[r].second,
                  ranked[r + 13].first, ranked[r + 13].second);
    chart += row;
  }
  chart += "\r\nProcessing complete.\n";
  std::string spins;
  // Every step is expected, as the indicator writes them to a stream: an empty text gives "|", and
  // 4000 characters give five steps, "|/-\|".
  for (std::size_t pass = 1; pass <= text.size() / 1000 + 1; ++pass) spins += "|/-\\"[(pass - 1) % 4];
  return {.name = std::move(name),
          .which = program::abctally,
          .args = {file_name},
          .files = {{file_name, std::string(raw)}},
          .out = "Reading file, please wait...." + crlf(chart),
          .err = spins,
          .exit_code = 0};
}

// The list is built on the first call and then lives until the program ends, so references into it
// stay valid. add_rustik has to run first, as its numbered names depend on the length of the list.
const std::vector<program_case>& all() {
  static const std::vector<program_case> cases = [] {
    std::vector<program_case> c;
    add_rustik(c);
    add_wordsift(c);
    add_abctally(c);
    add_faults(c);
    return c;
  }();
  return cases;
}

// Returns copies of the cases that share a bit with system. Pass a single system: with several,
// the fault cases of each would come back under repeated names.
std::vector<program_case> cases_on(unsigned system) {
  std::vector<program_case> here;
  for (const program_case& c : all())
    if (c.systems & system) here.push_back(c);
  return here;
}

std::string with_program_path(std::string text, std::string_view program_path) {
  const std::string_view mark = "{PROGRAM}";
  // The search goes on behind the inserted path, so a path that itself contains the mark is not
  // replaced again without end.
  for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += program_path.size())
    text.replace(at, mark.size(), program_path);
  return text;
}

// The program's name in front keeps apart cases that share a name, such as "directory" of wordsift
// and of abctally. The array is indexed by the value of which, so its order must follow that of
// the enumeration.
std::string test_name(const program_case& c) {
  const char* names[] = {"rustik", "abctally", "wordsift"};
  return std::string(names[static_cast<int>(c.which)]) + "_" + c.name;
}

// GoogleTest finds this by its name and the namespace of its argument, and then prints a case by
// name instead of dumping its bytes.
void PrintTo(const program_case& c, std::ostream* out) { *out << c.name; }

}  // namespace program_cases
