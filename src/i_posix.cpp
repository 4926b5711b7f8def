// The small layer of POSIX calls that stands in for the services of the
// original platform's kernel interface.

#include "i_posix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

const void *IP_MapFile(int fd, size_t size)
{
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
  for (unsigned i = 0; i < sizeof(mask) * CHAR_BIT; i++)
    if (mask & (1ul << i))
      CPU_SET(i, &set);
  return sched_setaffinity(0, sizeof(set), &set) == 0;
}

bool IP_SetPriorityClass(int cls)
{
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
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0)
    return "";
  buf[n] = 0;
  char *slash = strrchr(buf, '/');
  if (!slash)
    return "";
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
  struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

const char *IP_ErrorText(int err) { return strerror(err); }
