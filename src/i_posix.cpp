// The small layer of POSIX calls that stands in for the services of the
// original platform's kernel interface.

#include "i_posix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// Wraps Linux and POSIX system calls in small functions that report failure through their return
// value and keep no state between calls. IP_UnmapFile needs the same size that was given to
// IP_MapFile. IP_Spawn3 hands over three open descriptors and a pid; the caller closes the
// descriptors and passes the pid to IP_WaitProcess once, which also reaps the child.
const void *IP_MapFile(int fd, size_t size)
{
  // mmap refuses a length of zero, so an empty file is answered here.
  if (!size)
    return nullptr;
  void *p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void IP_UnmapFile(const void *addr, size_t size)
{
  if (addr && size)
    munmap(const_cast<void *>(addr), size);
}

bool IP_SetAffinity(unsigned long mask)
{
  cpu_set_t set;
  CPU_ZERO(&set);
  // Bit i stands for processor i: a mask of 5 selects processors 0 and 2.
  for (unsigned i = 0; i < sizeof(mask) * CHAR_BIT; i++)
    if (mask & (1ul << i))
      CPU_SET(i, &set);
  return sched_setaffinity(0, sizeof(set), &set) == 0;
}

bool IP_SetPriorityClass(int cls)
{
  // Real time means round-robin scheduling at its lowest priority; the other classes only change
  // the nice value, and raising either normally needs privileges.
  if (cls == 2) {
    struct sched_param sp = {};
    sp.sched_priority = sched_get_priority_min(SCHED_RR);
    return sched_setscheduler(0, SCHED_RR, &sp) == 0;
  }
  return setpriority(PRIO_PROCESS, 0, cls == 1 ? -10 : 0) == 0;
}

std::string IP_ExeDir(void)
{
  char buf[PATH_MAX];
  // readlink does not terminate its result, so one byte is kept back for the NUL.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0)
    return "";
  buf[n] = 0;
  char *slash = strrchr(buf, '/');
  if (!slash)
    return "";
  // An executable directly under the root has its only slash at the start; cutting there would
  // return the empty text that means failure.
  if (slash == buf)
    return "/";
  *slash = 0;
  return buf;
}

std::string IP_TempDir(void)
{
  const char *t = getenv("TMPDIR");
  std::string dir = t && *t ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  return dir;
}

void IP_SleepMs(unsigned ms)
{
  // 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the time left back into ts, so an
  // interrupted sleep resumes instead of starting over.
  struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

const char *IP_ErrorText(int err) { return strerror(err); }

bool IP_Spawn3(char *const argv[], ip_process_t *proc)
{
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool have_actions = false, have_attr = false;
  int rc = 0;
  pid_t pid = -1;

  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    // pipe2 reports through errno, while the posix_spawn calls return their error number; rc
    // collects both for the common exit.
    rc = errno;
    goto fail;
  }
  if ((rc = posix_spawn_file_actions_init(&actions)))
    goto fail;
  have_actions = true;
  // The child's ends become its standard handles; dup2 clears close-on-exec
  // on the copies only.
  if ((rc = posix_spawn_file_actions_adddup2(&actions, in[0], 0)) ||
      (rc = posix_spawn_file_actions_adddup2(&actions, out[1], 1)) ||
      (rc = posix_spawn_file_actions_adddup2(&actions, err[1], 2)))
    goto fail;
  if ((rc = posix_spawnattr_init(&attr)))
    goto fail;
  have_attr = true;
  {
    // An ignored signal stays ignored across exec, so SIGPIPE is reset by name, and the empty mask
    // keeps signals blocked here from staying blocked in the child.
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&mask);
    if ((rc = posix_spawnattr_setsigdefault(&attr, &defaults)) ||
        (rc = posix_spawnattr_setsigmask(&attr, &mask)) || (rc = posix_spawnattr_setpgroup(&attr, 0)) ||
        (rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                  POSIX_SPAWN_SETSIGMASK)))
      goto fail;
  }
  if ((rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv, environ)))
    goto fail;

  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child's ends must be closed here: while we held a write end of its output, reading that
  // pipe would never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  proc->pid = pid;
  proc->in_fd = in[1];
  proc->out_fd = out[0];
  proc->err_fd = err[0];
  return true;

fail:
  if (have_actions)
    posix_spawn_file_actions_destroy(&actions);
  if (have_attr)
    posix_spawnattr_destroy(&attr);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    if (fd >= 0)
      close(fd);
  // Set last, because the clean-up calls above may change errno.
  errno = rc;
  return false;
}

int IP_WaitProcess(int pid)
{
  int status;
  // A signal handler can interrupt the wait, which is then repeated. A child killed by a signal
  // has no exit status and gives -1.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
