// Helpers shared by the tests.

#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs programs with their output captured, makes temporary folders, reads and writes whole files,
// and locks a file shared between test processes. RunProgram forks and lets ExecProgram turn the
// child into the program, while the parent collects the output through a pipe. The descriptor is
// replaced after a flush, so text already buffered still goes to the old output.
void StdoutToStderr(void)
{
  fflush(stdout);
  dup2(2, 1);
}

void ExecProgram(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                 const std::string &cwd, int outfd)
{
  dup2(outfd, 1);
  dup2(outfd, 2);
  // An outfd of 1 or 2 is itself one of the outputs and must stay open.
  if (outfd > 2)
    close(outfd);
  int devnull = open("/dev/null", O_RDONLY);
  if (devnull >= 0)
    dup2(devnull, 0);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0)
    _exit(126);
  for (const auto &e : env)
    putenv(strdup(e.c_str()));
  std::vector<char *> av;
  for (const auto &a : argv)
    av.push_back(const_cast<char *>(a.c_str()));
  av.push_back(nullptr);
  execv(av[0], av.data());
  // Reached only when execv fails. _exit skips the exit handlers inherited from the parent.
  _exit(127);
}

RunResult RunProgram(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                     const std::string &cwd, int timeout_s)
{
  int pipefd[2];
  if (pipe(pipefd) != 0)
    return {-1, "pipe failed"};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    // The alarm survives execv, so a program that overruns dies of SIGALRM, unless it handles it,
    // and on Linux gives 128 + 14 = 142.
    alarm((unsigned)timeout_s);
    ExecProgram(argv, env, cwd, pipefd[1]);
  }
  // While the parent held its own write end, read would never report the end of the output.
  close(pipefd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof(buf))) > 0)
    out.append(buf, (size_t)n);
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return {status, out};
}

// The folders made, each with the process that made it.
static std::vector<std::pair<std::string, pid_t>> temp_dirs;

// Each process removes the folders it made itself: a death test's child
// exits through the same handlers while its parent still needs the parent's
// folders, and what the child made is its own to remove.
static void RemoveTempDirs(void)
{
  for (const auto &[dir, maker] : temp_dirs)
    if (maker == getpid()) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
}

std::string MakeTempDir(void)
{
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/ostrel-test-XXXXXX";
  if (!mkdtemp(tmpl.data()))
    abort();
  // The list never shrinks, so the handler is registered once; forked children inherit both.
  if (temp_dirs.empty())
    atexit(RemoveTempDirs);
  temp_dirs.push_back({tmpl, getpid()});
  return tmpl;
}

std::string ReadFileText(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFileText(const std::string &path, const std::string &text)
{
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::vector<std::string> SplitLines(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TranMapFileLock::TranMapFileLock()
{
  std::string path = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/tranmap.dat.lock";
  // Close-on-exec keeps a program started meanwhile from holding the lock through an inherited
  // descriptor.
  fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0)
    flock(fd, LOCK_EX);
}

TranMapFileLock::~TranMapFileLock()
{
  if (fd >= 0)
    close(fd);
}
