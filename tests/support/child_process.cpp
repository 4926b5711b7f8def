// Programs run in the background while a test talks to them.

#include "child_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

// When the log cannot be opened or the fork fails, pid is not positive, which the other functions
// take as a child that has ended.
ChildProcess StartChild(const std::vector<std::string> &argv, const std::string &log,
                        const std::vector<std::string> &env)
{
  ChildProcess child;
  child.log = log;
  // O_TRUNC drops the text of an earlier run, which WaitForOutput could otherwise match.
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (fd < 0)
    return child;
  child.pid = fork();
  if (child.pid == 0)
    ExecProgram(argv, env, "", fd);
  close(fd);
  return child;
}

std::string ChildOutput(const ChildProcess &child)
{
  return ReadFileText(child.log);
}

// Returns true once the child has ended, also on later calls. Setting pid to -1 keeps a number the
// system may give to another process from being waited for or signalled again.
static bool Reap(ChildProcess &child, bool block)
{
  if (child.pid <= 0)
    return true;
  int st = 0;
  pid_t r = waitpid(child.pid, &st, block ? 0 : WNOHANG);
  if (r != child.pid)
    return false;
  // An exit code of 3 gives 3; an end by SIGKILL (9) gives 137.
  child.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  child.pid = -1;
  return true;
}

bool WaitForOutput(ChildProcess &child, const std::string &text, int timeout_ms, size_t from)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::string out = ChildOutput(child);
    // `from` lets a caller skip output it has already dealt with: after 120 bytes, passing 120
    // finds only later text.
    if (out.size() > from && out.find(text, from) != std::string::npos)
      return true;
    // Tested after the output, so text that is already there counts even with a timeout of 0.
    if (child.pid <= 0 || std::chrono::steady_clock::now() >= deadline)
      return false;
    // One more look at the output once the child has ended.
    if (Reap(child, false))
      continue;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The child is looked at before the clock, so a timeout of 0 still checks once. On true, `status`
// is set.
bool WaitForExit(ChildProcess &child, int timeout_ms)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!Reap(child, false)) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void SignalChild(const ChildProcess &child, int signum)
{
  // The check matters: kill with a pid of -1 would signal every process the caller is allowed to
  // signal.
  if (child.pid > 0)
    kill(child.pid, signum);
}

void StopChild(ChildProcess &child)
{
  if (child.pid <= 0)
    return;
  // SIGKILL cannot be caught or ignored, so the blocking wait below comes to an end.
  kill(child.pid, SIGKILL);
  Reap(child, true);
}

double ChildCpuSeconds(const ChildProcess &child)
{
  std::string stat = ReadFileText("/proc/" + std::to_string(child.pid) + "/stat");
  // The command name may hold spaces; the fields counted here follow its ')'.
  size_t at = stat.rfind(')');
  if (at == std::string::npos)
    return -1;
  unsigned long utime = 0, stime = 0;
  // Skips the state letter and ten numbers, then reads user and system time, both in clock ticks.
  if (sscanf(stat.c_str() + at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
             &stime) != 2)
    return -1;
  // With 100 ticks a second, 250 ticks give 2.5 seconds.
  return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

static long StatusKB(const ChildProcess &child, const char *field)
{
  std::string status = ReadFileText("/proc/" + std::to_string(child.pid) + "/status");
  // The newline before and the colon after make the whole field name match. The 2 added below
  // steps over both, and atol skips the blanks and stops at the unit.
  size_t at = status.find(std::string("\n") + field + ":");
  return at == std::string::npos ? -1 : atol(status.c_str() + at + strlen(field) + 2);
}

long ChildResidentKB(const ChildProcess &child) { return StatusKB(child, "VmRSS"); }
long ChildPeakResidentKB(const ChildProcess &child) { return StatusKB(child, "VmHWM"); }

// Occurrences do not overlap: "aa" is found once in "aaa". `text` must not be empty, since the
// search moves on by its length.
size_t CountOf(const std::string &in, const std::string &text)
{
  size_t n = 0;
  for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + text.size()))
    n++;
  return n;
}
