#include "run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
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

[[noreturn]] void child_fail(const char* what) {
  std::string line = std::string("run: ") + what + ": " + std::strerror(errno) + "\n";
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  _exit(127);
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

run_result run(const std::vector<std::string>& argv, const run_options& options) {
  // A child that dies before taking all its input must not take us along.
  ::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  bool feed_stdin = options.stdin_fd < 0 && !options.stdin_path;
  if ((feed_stdin && ::pipe2(in_pipe, O_CLOEXEC) != 0) || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  for (const std::string& extra : options.env) {
    std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env_strings, [&](const std::string& s) { return s.starts_with(name); });
    env_strings.push_back(extra);
  }
  std::vector<char*> envp, args;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (std::string& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (options.new_session) ::setsid();
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) child_fail("chdir");
    if (feed_stdin) {
      ::dup2(in_pipe[0], STDIN_FILENO);
    } else if (options.stdin_path) {
      int fd = ::open(options.stdin_path->c_str(), O_RDONLY);
      if (fd < 0) child_fail("open stdin");
      ::dup2(fd, STDIN_FILENO);
    } else {
      ::dup2(options.stdin_fd, STDIN_FILENO);
    }
    if (options.stdout_path) {
      int fd = ::open(options.stdout_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) child_fail("open stdout");
      ::dup2(fd, STDOUT_FILENO);
    } else {
      ::dup2(out_pipe[1], STDOUT_FILENO);
    }
    ::dup2(err_pipe[1], STDERR_FILENO);
    if (options.user >= 0 && (::setgid(options.user) != 0 || ::setuid(options.user) != 0)) child_fail("setuid");
    if (options.close_stdout) ::close(STDOUT_FILENO);
    if (options.close_stderr) ::close(STDERR_FILENO);
    ::execve(args[0], args.data(), envp.data());
    child_fail("exec");
  }

  if (feed_stdin) ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  run_result result;
  std::size_t fed = 0;
  int to_child = feed_stdin ? in_pipe[1] : -1;
  if (to_child >= 0 && options.input.empty()) {
    ::close(to_child);
    to_child = -1;
  }
  if (to_child >= 0) set_nonblocking(to_child);
  int from_out = out_pipe[0], from_err = err_pipe[0];
  char buffer[65536];
  while (to_child >= 0 || from_out >= 0 || from_err >= 0) {
    pollfd fds[3];
    int count = 0;
    if (to_child >= 0) fds[count++] = {to_child, POLLOUT, 0};
    if (from_out >= 0) fds[count++] = {from_out, POLLIN, 0};
    if (from_err >= 0) fds[count++] = {from_err, POLLIN, 0};
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int fd = fds[i].fd;
      if (fd == to_child) {
        ssize_t n = ::write(fd, options.input.data() + fed, options.input.size() - fed);
        if (n > 0) fed += static_cast<std::size_t>(n);
        if (n < 0 && errno == EAGAIN) continue;
        if (n < 0 || fed == options.input.size()) {
          ::close(to_child);
          to_child = -1;
        }
        continue;
      }
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        std::string& sink = fd == from_out ? result.out : result.err;
        sink.append(buffer, static_cast<std::size_t>(n));
        if (fd == from_out && result.out.size() >= options.stdout_limit) {
          ::close(from_out);
          from_out = -1;
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ::close(fd);
      (fd == from_out ? from_out : from_err) = -1;
    }
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peak_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace testing_support
