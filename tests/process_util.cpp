/*
 * Starts a test's child program with fork and execve, with its standard input on one pipe and its
 * standard output and error sharing another, and collects what it prints. StartProcess builds the
 * argument and environment arrays before forking, sets the working folder and resource limits in
 * the child, and gives the parent the pipe ends in a StartedProcess. SendInput writes to the
 * child's input. FinishProcess closes that input, drains the output and reaps the child, leaving
 * every field at -1. RunProcess chains the three calls, and RunProcessWithin polls the output
 * against a deadline and kills the child when the deadline passes.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "process.h"

extern char** environ;

bool StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& working_dir, int64_t file_size_limit, StartedProcess* process,
                  int64_t memory_limit) {
  *process = StartedProcess();
  // out_pipe carries the child's output and error to the parent, and in_pipe carries the parent's
  // writes to the child's input; index 0 of each is the read end and index 1 the write end.
  int out_pipe[2];
  int in_pipe[2];
  if (pipe(out_pipe) != 0) return false;
  if (pipe(in_pipe) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return false;
  }

  // Everything the child needs is made before the fork.
  // A variable `env` sets replaces the inherited one (the first of two
  // would win).
  auto set_by_env = [&](const char* inherited) {
    // Compares an inherited entry with each env entry up to and including its '=', so "PATH="
    // matches only a variable named exactly PATH; env "LANG=C" drops an inherited "LANG=en".
    for (const std::string& e : env) {
      const size_t name = e.find('=');
      if (name != std::string::npos && std::strncmp(inherited, e.c_str(), name + 1) == 0) {
        return true;
      }
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    // TERM is always dropped, but env's own entries are appended after the inherited ones, so env
    // can set it again.
    if (std::strncmp(*e, "TERM=", 5) == 0 || set_by_env(*e)) continue;
    environment.emplace_back(*e);
  }
  for (const std::string& e : env) environment.push_back(e);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // Output and error share one pipe, so their bytes arrive in the order they were written. The
    // original descriptors are closed so that the parent sees end of file once the child closes
    // its copies.
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(out_pipe[1], 2);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    // SIGPIPE is reset because SendInput may have ignored it in the test process, and an ignored
    // disposition would carry across execve.
    signal(SIGPIPE, SIG_DFL);
    // Exit codes 126, 125 and 127 mark a failed chdir, a failed limit change and a failed execve;
    // the parent sees them as ordinary exit codes.
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(126);
    if (file_size_limit >= 0) {
      // An ignored signal stays ignored across exec: a write past the limit
      // then fails with EFBIG instead of killing the program.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {};
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
      // Only the soft limit changes and the hard limit read back stays, so a value above the hard
      // limit makes setrlimit fail with 125.
      limit.rlim_cur = static_cast<rlim_t>(file_size_limit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (memory_limit >= 0) {
      struct rlimit limit {};
      if (getrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
      limit.rlim_cur = static_cast<rlim_t>(memory_limit);
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // The parent closes the child's ends at once; an open out_pipe[1] here would keep
  // FinishProcess's read loop from ever seeing end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (pid < 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return false;
  }
  process->pid = pid;
  process->input = in_pipe[1];
  process->output = out_pipe[0];
  return true;
}

bool SendInput(StartedProcess* process, const std::string& text) {
  // A program that has already ended makes the write fail instead of
  // killing the test.
  signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(process->input, text.data() + done, text.size() - done);
    // A short write moves done forward and the loop writes the rest; a write of 0 or any other
    // error returns false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

ProcessResult FinishProcess(StartedProcess* process) {
  ProcessResult result;
  if (process->pid < 0) return result;
  // Input is closed first so that a program reading to end of file can finish, and output is
  // drained before waitpid so that a child blocked on a full pipe can still end.
  if (process->input >= 0) close(process->input);
  process->input = -1;
  char buffer[65536];
  ssize_t n;
  while ((n = read(process->output, buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(process->output);
  process->output = -1;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(process->pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  process->pid = -1;
  // A program ended by a signal leaves exit_code at -1.
  if (waited > 0 && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& input, const std::string& working_dir,
                         int64_t file_size_limit) {
  StartedProcess process;
  if (!StartProcess(argv, env, working_dir, file_size_limit, &process)) return ProcessResult();
  // Small inputs only: the pipe buffer takes them whole before the child reads.
  if (!input.empty()) SendInput(&process, input);
  return FinishProcess(&process);
}

ProcessResult RunProcessWithin(const std::vector<std::string>& argv,
                               const std::vector<std::string>& env, int seconds,
                               int64_t memory_limit) {
  StartedProcess process;
  if (!StartProcess(argv, env, "", -1, &process, memory_limit)) return ProcessResult();
  // Standard input is closed at once, so the program sees end of file rather than waiting for
  // input.
  close(process.input);
  process.input = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string early;
  bool timed_out = false;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd wait_for{process.output, POLLIN, 0};
    // The timeout is the milliseconds left, so a silent program still wakes the loop at the
    // deadline.
    const int ready = poll(&wait_for, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline is checked again
    const ssize_t n = read(process.output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program closed its output: it is ending
    early.append(buffer, static_cast<size_t>(n));
  }
  // early holds the output read so far; FinishProcess reads what is left in the pipe after the
  // kill and reaps the child, and early is put in front of that.
  if (timed_out) kill(process.pid, SIGKILL);
  ProcessResult result = FinishProcess(&process);
  result.output.insert(0, early);
  result.timed_out = timed_out;
  if (timed_out) result.exit_code = -1;
  return result;
}

std::string QuiboBinary() {
  return QUIBO_BINARY;
}

std::string MkboardBinary() {
#ifdef MKBOARD_BINARY
  return MKBOARD_BINARY;
#else
  // Empty when the build defines no MKBOARD_BINARY.
  return "";
#endif
}
