#include "run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

// --- the child, between fork and exec --------------------------------------
//
// Only system calls here: another thread of the test may have held a lock
// (the allocator's) when we forked, and the child would wait for it forever.

// The pipe ends the child takes as its streams; -1 where it takes none.
struct child_ends {
  int in = -1, out = -1, err = -1;
};

void write_text(const char* text) {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

[[noreturn]] void child_fail(const char* what) {
  const char* reason = std::strerror(errno);
  write_text("run: ");
  write_text(what);
  write_text(": ");
  write_text(reason);
  write_text("\n");
  _exit(127);
}

// The file opened as the descriptor target.
void open_as(const char* path, int flags, int target, const char* what) {
  int fd = ::open(path, flags, 0644);
  if (fd < 0 || ::dup2(fd, target) < 0) child_fail(what);
  if (fd != target) ::close(fd);
}

// Standard input from our pipe, a file or a descriptor of the caller's.
void wire_stdin(const run_options& options, int pipe_end) {
  if (pipe_end >= 0) {
    if (::dup2(pipe_end, STDIN_FILENO) < 0) child_fail("dup2 stdin");
  } else if (options.stdin_path) {
    open_as(options.stdin_path->c_str(), O_RDONLY, STDIN_FILENO, "open stdin");
  } else if (::dup2(options.stdin_fd, STDIN_FILENO) < 0) {
    child_fail("dup2 stdin");
  }
}

// Standard output into our pipe or a file; standard error into our pipe.
void wire_output(const run_options& options, const child_ends& ends) {
  if (options.stdout_path) {
    open_as(options.stdout_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO, "open stdout");
  } else if (::dup2(ends.out, STDOUT_FILENO) < 0) {
    child_fail("dup2 stdout");
  }
  if (::dup2(ends.err, STDERR_FILENO) < 0) child_fail("dup2 stderr");
}

[[noreturn]] void start_child(const run_options& options, const child_ends& ends, char* const* args,
                              char* const* envp) {
  ::signal(SIGPIPE, SIG_DFL);
  if (options.new_session) ::setsid();
  if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) child_fail("chdir");
  wire_stdin(options, ends.in);
  wire_output(options, ends);
  if (options.user >= 0 && (::setgid(options.user) != 0 || ::setuid(options.user) != 0)) child_fail("setuid");
  if (options.close_stdout) ::close(STDOUT_FILENO);
  if (options.close_stderr) ::close(STDERR_FILENO);
  ::execve(args[0], args, envp);
  child_fail("exec");
}

// --- the parent ------------------------------------------------------------

// Ours, with each of the extra entries in place of any of the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  for (const std::string& entry : extra) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(entries, [&](const std::string& s) { return s.starts_with(name); });
    entries.push_back(entry);
  }
  return entries;
}

// The null-terminated array of pointers that execve takes.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void close_end(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes what the child takes of the input; our end closes once all is fed,
// or when the child is gone.
void feed(int& to_child, const std::string& input, std::size_t& fed) {
  ssize_t n = ::write(to_child, input.data() + fed, input.size() - fed);
  if (n > 0) fed += static_cast<std::size_t>(n);
  if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == input.size()) close_end(to_child);
}

// Reads what the child wrote; our end closes at the end of the stream.
void drain(int& from_child, std::string& sink) {
  char buffer[65536];
  ssize_t n = ::read(from_child, buffer, sizeof buffer);
  if (n > 0) {
    sink.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    close_end(from_child);
  }
}

// Our ends of the pipes: the input still to be fed, and the output and
// error still to be read; -1 once closed.
struct parent_ends {
  int to_child = -1, from_out = -1, from_err = -1;
};

// Feeds the input and reads both outputs, all at once, until the child has
// closed its ends (or we have closed ours: all input fed, stdout_limit
// reached).
void pump(parent_ends ends, const run_options& options, run_result& result) {
  std::size_t fed = 0;
  if (ends.to_child >= 0 && options.input.empty()) close_end(ends.to_child);
  if (ends.to_child >= 0) ::fcntl(ends.to_child, F_SETFL, ::fcntl(ends.to_child, F_GETFL) | O_NONBLOCK);
  while (ends.to_child >= 0 || ends.from_out >= 0 || ends.from_err >= 0) {
    pollfd fds[3];
    int count = 0;
    for (int fd : {ends.to_child, ends.from_out, ends.from_err})
      if (fd >= 0) fds[count++] = {fd, static_cast<short>(fd == ends.to_child ? POLLOUT : POLLIN), 0};
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == ends.to_child) {
        feed(ends.to_child, options.input, fed);
      } else if (fds[i].fd == ends.from_out) {
        drain(ends.from_out, result.out);
        if (result.out.size() >= options.stdout_limit) close_end(ends.from_out);
      } else {
        drain(ends.from_err, result.err);
      }
    }
  }
}

// How the child ended, and its peak memory.
void wait_for(pid_t pid, run_result& result) {
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peak_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

run_result run(const std::vector<std::string>& argv, const run_options& options) {
  // A child that dies before taking all its input must not take us along.
  ::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  bool feed_stdin = options.stdin_fd < 0 && !options.stdin_path;
  if ((feed_stdin && ::pipe2(in_pipe, O_CLOEXEC) != 0) || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  // A limit of 0: the pipe has no reader before the program even starts.
  if (options.stdout_limit == 0) close_end(out_pipe[0]);

  std::vector<std::string> env = environment_with(options.env), args = argv;
  std::vector<char*> envp = pointers_to(env), arg_pointers = pointers_to(args);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) start_child(options, {in_pipe[0], out_pipe[1], err_pipe[1]}, arg_pointers.data(), envp.data());

  for (int* child_end : {&in_pipe[0], &out_pipe[1], &err_pipe[1]}) close_end(*child_end);
  run_result result;
  pump({in_pipe[1], out_pipe[0], err_pipe[0]}, options, result);
  wait_for(pid, result);
  return result;
}

}  // namespace testing_support
