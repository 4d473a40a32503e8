#include "dos_session.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "run.h"

namespace dos_tests {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t longest_tail = 126;  // what the PSP holds, less its CR
const char* const image_names[] = {"RUSTIK.EXE", "ABCTALLY.EXE", "WORDSIFT.EXE"};
constexpr const char* tool_name = "DOSTEST.EXE";
constexpr const char* fault_folder = "FAULTS";  // of the drive: the programs with the fault seam

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The ladder: IF ERRORLEVEL n holds for codes of n and more. The shell
// opens a line's redirection before it looks at the IF, so each code gets a
// file of its own (_EXITn.TXT; X for 10 to 254, FF for 255), and only the
// one whose condition held has anything in it.
std::vector<std::string> exit_code_ladder() {
  std::vector<std::string> lines = {"if not errorlevel 1 echo x >_EXIT0.TXT"};
  for (int code = 1; code <= 9; ++code)
    lines.push_back("if errorlevel " + std::to_string(code) + " if not errorlevel " + std::to_string(code + 1) +
                    " echo x >_EXIT" + std::to_string(code) + ".TXT");
  lines.push_back("if errorlevel 10 if not errorlevel 255 echo x >_EXITX.TXT");
  lines.push_back("if errorlevel 255 echo x >_EXITFF.TXT");
  return lines;
}

int recorded_exit_code(const fs::path& folder) {
  int code = -1;
  for (int n = 0; n <= 9; ++n)
    if (!read_file(folder / ("_EXIT" + std::to_string(n) + ".TXT")).empty()) code = n;
  if (!read_file(folder / "_EXITX.TXT").empty()) code = -2;
  if (!read_file(folder / "_EXITFF.TXT").empty()) code = 255;
  return code;
}

// An argument as DOSBox's shell passes it on: quoted when empty or holding
// blanks. What the shell would take for its own (redirections, pipes,
// quotes) cannot be passed: such a case must leave DOS out of its systems.
std::string quoted(const std::string& argument, std::string& problem) {
  if (argument.find_first_of("<>|\"") != std::string::npos) problem = "the shell cannot pass " + argument;
  std::string escaped;
  for (char c : argument) escaped += c == '%' ? std::string("%%") : std::string(1, c);  // a batch file's %
  if (argument.empty() || argument.find_first_of(" \t") != std::string::npos) return "\"" + escaped + "\"";
  return escaped;
}

std::string case_key(const program_case& c) { return std::to_string(static_cast<int>(c.which)) + c.name; }

// A case of the table: its files, its input as _STDIN.TXT (empty when the
// case has none: DOSBox's NUL never ends), its output to a file; a fault
// set in the environment of the program with the fault seam.
step table_step(const program_case& c, std::size_t number) {
  step s = new_step("C" + std::to_string(number), c.files, {"cls"});
  s.files.emplace_back("_STDIN.TXT", c.input);
  s.commands.push_back(program_command(s, c.which, c.args, true, c.needs_fault_seam()));
  if (c.needs_fault_seam()) s.environment.push_back(program_cases::fault_setting(c));
  if (!s.problem.empty()) s.problem += " (leave dos_system out of the case's systems)";
  return s;
}

// A file of that name in folder, in any letter case; empty when none.
fs::path find_in(const fs::path& folder, const std::string& name) {
  auto upper = [](std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
  };
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && upper(entry.path().filename().string()) == name) return entry.path();
  return {};
}

std::string find_on_path(const std::string& name) {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(path, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return {};
}

}  // namespace

step new_step(std::string folder, std::vector<std::pair<std::string, std::string>> files,
              std::vector<std::string> commands) {
  step s;
  s.folder = std::move(folder);
  s.files = std::move(files);
  s.commands = std::move(commands);
  return s;
}

std::string program_path(program which, bool with_fault_seam) {
  std::string path = "C:\\";
  if (with_fault_seam) path.append(fault_folder).append("\\");
  return path.append(image_names[static_cast<int>(which)]);
}

std::string test_tool() { return std::string("C:\\").append(tool_name); }

std::string program_command(step& s, program which, const std::vector<std::string>& args, bool redirect_output,
                            bool with_fault_seam) {
  std::string tail;
  for (const std::string& a : args) tail.append(" ").append(quoted(a, s.problem));
  if (tail.size() > longest_tail) s.problem = "a command tail over " + std::to_string(longest_tail) + " bytes";
  s.command_line = program_path(which, with_fault_seam) + tail;
  if (!s.problem.empty()) s.problem = s.command_line + ": " + s.problem;
  return s.command_line + " <_STDIN.TXT" + (redirect_output ? " >_STDOUT.TXT" : "");
}

dos_session& dos_session::get() {
  static std::unique_ptr<dos_session> session = [] {
    auto s = std::make_unique<dos_session>();
    s->prepare();
    return s;
  }();
  return *session;
}

const step& dos_session::result(const std::string& folder) const {
  static const step none;
  auto at = index_.find(folder);
  return at == index_.end() ? none : steps_[at->second];
}

std::string dos_session::folder_of(const program_case& c) const {
  auto at = table_folders_.find(case_key(c));
  return at == table_folders_.end() ? "" : at->second;
}

void dos_session::add(step s) {
  if (!s.problem.empty() && problem_.empty()) problem_ = s.problem;
  index_[s.folder] = steps_.size();
  steps_.push_back(std::move(s));
}

// The three programs and the test tool at the top of the drive, under the
// names DOS shows.
bool dos_session::copy_images() {
  struct source {
    const char* variable;
    std::vector<std::string> names;
  };
  const source sources[] = {{"DOSTEXT_DOS_PROGRAMS", {image_names[0], image_names[1], image_names[2]}},
                            {"DOSTEXT_DOS_TOOLS", {tool_name}}};
  for (const source& from : sources) {
    const char* folder = std::getenv(from.variable);
    if (folder == nullptr || !fs::is_directory(folder)) {
      problem_ = std::string(from.variable) + " must name a folder (make test-dos)";
      return false;
    }
    for (const std::string& name : from.names) {
      fs::path found = find_in(folder, name);
      if (found.empty()) {
        problem_ = "no " + name + " in " + folder;
        return false;
      }
      fs::copy_file(found, drive() / name);
    }
  }
  // The programs with the fault seam, where there are any.
  const char* faults = std::getenv("DOSTEXT_DOS_FAULT_PROGRAMS");
  if (faults == nullptr || *faults == '\0') return true;
  fs::create_directories(drive() / fault_folder);
  for (const char* name : image_names) {
    fs::path found = fs::is_directory(faults) ? find_in(faults, name) : fs::path();
    if (found.empty()) {
      problem_ = std::string("no ") + name + " in DOSTEXT_DOS_FAULT_PROGRAMS (" + faults + ")";
      return false;
    }
    fs::copy_file(found, drive() / fault_folder / name);
  }
  has_fault_programs_ = true;
  return true;
}

void dos_session::prepare() {
  if (const char* keep = std::getenv("DOSTEXT_DOS_KEEP")) {
    fs::remove_all(keep);
    fs::create_directories(keep);
    root_ = fs::absolute(keep).string();
  } else {
    root_ = dir_.path();
  }
  fs::create_directories(drive());
  if (!copy_images()) return;

  std::size_t number = 0;
  for (const program_case& c : program_cases::cases_on(program_cases::dos_system)) {
    if (c.needs_fault_seam() && !has_fault_programs_) continue;  // its test skips it
    step s = table_step(c, ++number);
    table_folders_[case_key(c)] = s.folder;
    add(std::move(s));
  }
  for (std::vector<step> (*steps)() : {screen_steps, start_steps, example_steps})
    for (step& s : steps()) add(std::move(s));
  if (!problem_.empty()) return;
  run_dosbox();
  for (step& s : steps_) collect(s);
}

void dos_session::run_dosbox() {
  std::string batch = "@echo off\r\n";
  for (const step& s : steps_) {
    const fs::path folder = drive() / "T" / s.folder;
    fs::create_directories(folder);
    for (const auto& [name, content] : s.files) write_file(folder / name, content);
    batch += "cd \\T\\" + s.folder + "\r\n";
    for (const std::string& setting : s.environment) batch += "set " + setting + "\r\n";
    for (const std::string& command : s.commands) batch += command + "\r\n";
    for (const std::string& line : exit_code_ladder()) batch += line + "\r\n";
    batch += test_tool() + " SCREEN _SCREEN.BIN\r\n";
    for (const std::string& setting : s.environment) batch += "set " + setting.substr(0, setting.find('=') + 1) + "\r\n";
  }
  batch += "cd \\\r\necho done >DONE.TXT\r\n";
  write_file(drive() / "RUN.BAT", batch);

  // The settings that work headless: SDL's dummy drivers, the dynamic
  // core at full speed, no sound; a home of its own for DOSBox's files.
  write_file(fs::path(root_) / "dosbox.conf",
             "[cpu]\ncore=dynamic\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n");
  std::string dosbox = find_on_path("dosbox");
  if (dosbox.empty()) {
    problem_ = "dosbox is not installed (tools/install-deps dos)";
    return;
  }
  testing_support::run_options options;
  options.env = {"HOME=" + root_, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  const auto started = std::chrono::steady_clock::now();
  // Nothing may wait for the keyboard; the timeout ends DOSBox if something
  // does (a whole run takes a few seconds).
  auto r = testing_support::run({"/usr/bin/timeout", "-k", "5", "120", dosbox, "-conf", root_ + "/dosbox.conf", "-c",
                                 "mount c \"" + drive().string() + "\"", "-c", "c:", "-c", "call RUN.BAT", "-c",
                                 "exit"},
                                options);
  seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!fs::exists(drive() / "DONE.TXT"))
    problem_ = "the batch file did not run to its end (exit " + std::to_string(r.exit_code) + "): " + r.out + r.err;
}

void dos_session::collect(step& s) {
  const fs::path folder = drive() / "T" / s.folder;
  s.ran = fs::exists(folder / "_SCREEN.BIN");
  s.out = read_file(folder / "_STDOUT.TXT");
  s.exit_code = recorded_exit_code(folder);
  s.shown = screen::from_dump(read_file(folder / "_SCREEN.BIN"));
}

}  // namespace dos_tests
