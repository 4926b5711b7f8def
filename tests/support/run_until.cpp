// Runs the engine until its output shows a line, then interrupts it.

#include "run_until.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a child program with its output on a pipe, gathers that output while looking for a marker
// in it, and signals the child some time after the marker shows. Both functions fork, hand the
// child to ExecProgram, and turn the wait status into an exit code or 128 plus the signal number.
// The first sleeps in poll until the output ends; the second also checks for the child's exit
// about once a millisecond, because it measures when that happens.
RunResult RunProgramUntil(const std::vector<std::string> &argv, const std::string &marker,
                          const std::vector<std::string> &env, const std::string &cwd,
                          int timeout_s, int linger_ms)
{
  int pipefd[2];
  if (pipe(pipefd) != 0)
    return {-1, "pipe failed"};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    ExecProgram(argv, env, cwd, pipefd[1]);
  }
  // The parent's copy of the write end has to go, or read would never report the end of the output
  // once the child has exited.
  close(pipefd[1]);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  std::string out;
  bool seen = false, interrupted = false, killed = false;
  auto interrupt_at = deadline;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (seen && !interrupted && now >= interrupt_at) {
      kill(pid, SIGINT);
      interrupted = true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (left <= 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // After the kill the loop goes on in steps of 100 ms until the pipe closes, so the last output
    // is still collected.
    int wait_ms = left > 0 ? (int)left : 100;
    // Wakes poll in time for the interrupt. The wait is at least 1 ms, since a remainder below a
    // millisecond truncates to 0 and would make the loop spin.
    if (seen && !interrupted)
      wait_ms = std::min(wait_ms, (int)std::max<long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              interrupt_at - now).count()));
    struct pollfd pfd = {pipefd[0], POLLIN, 0};
    int ready = poll(&pfd, 1, wait_ms);
    if (ready < 0)
      break;
    if (ready == 0)
      continue;
    char buf[4096];
    ssize_t n = read(pipefd[0], buf, sizeof(buf));
    if (n <= 0)
      break;
    out.append(buf, (size_t)n);
    // The search covers the whole text so far, so a marker split between two reads is still found.
    if (!seen && out.find(marker) != std::string::npos) {
      seen = true;
      interrupt_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(linger_ms);
    }
  }
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return {status, out};
}

SignalledRun RunProgramSignalled(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                                 const std::string &marker, int delay_ms, int sig, int timeout_s)
{
  using clock = std::chrono::steady_clock;
  int pipefd[2];
  if (pipe(pipefd) != 0)
    return {{-1, "pipe failed"}, false, 0};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    ExecProgram(argv, env, "", pipefd[1]);
  }
  close(pipefd[1]);

  auto start = clock::now(), deadline = start + std::chrono::seconds(timeout_s);
  // The largest time point stands for "not yet" in both variables: no marker seen, no signal sent.
  auto signal_at = clock::time_point::max(), sent = clock::time_point::max();
  std::string out;
  int st = 0;
  bool ended = false, open = true;
  while (!ended) {
    auto now = clock::now();
    if (now >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      break;
    }
    if (signal_at == clock::time_point::max() && out.find(marker) != std::string::npos)
      signal_at = now + std::chrono::milliseconds(delay_ms);
    if (sent == clock::time_point::max() && now >= signal_at) {
      kill(pid, sig);
      sent = now;
    }
    if (open) {
      struct pollfd pfd = {pipefd[0], POLLIN, 0};
      if (poll(&pfd, 1, 1) > 0) {
        char buf[4096];
        ssize_t n = read(pipefd[0], buf, sizeof(buf));
        if (n > 0)
          out.append(buf, (size_t)n);
        else
          open = false;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ended = waitpid(pid, &st, WNOHANG) == pid;
  }
  // The end is taken before the rest of the pipe is drained, so that reading does not count as
  // running time.
  auto end = clock::now();
  if (open) {
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof(buf))) > 0)
      out.append(buf, (size_t)n);
  }
  close(pipefd[0]);
  int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  bool signalled = sent != clock::time_point::max();
  double end_s = signalled ? std::chrono::duration<double>(end - sent).count() : 0;
  return {{status, out}, signalled, end_s};
}
