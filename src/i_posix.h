// The small layer of POSIX calls that stands in for the services of the
// original platform's kernel interface: mapped files, processes, folders,
// sleeping, scheduling.
#ifndef I_POSIX_H
#define I_POSIX_H

#include <cstddef>
#include <string>

// Read-only mapping of a whole open file; null for an empty file or on failure.
const void *IP_MapFile(int fd, size_t size);
void IP_UnmapFile(const void *addr, size_t size);

// Pins the process to the processors of the mask; false with errno set on failure.
bool IP_SetAffinity(unsigned long mask);
// 0 normal, 1 high, 2 real-time; false with errno set on failure.
bool IP_SetPriorityClass(int cls);

// Folder of the running executable, without a trailing separator; empty
// when the system cannot tell.
std::string IP_ExeDir(void);
// The temporary folder, without a trailing separator.
std::string IP_TempDir(void);

void IP_SleepMs(unsigned ms);

// The system's text for an error number.
const char *IP_ErrorText(int err);

// A program started with three pipes: its standard input, which we write,
// and its standard output and error, which we read. The descriptors are ours
// and close on exec, so no other child inherits them.
typedef struct {
  int pid;
  int in_fd, out_fd, err_fd;
} ip_process_t;

// Starts argv[0] (looked up on PATH; argv ends with a null) with no shell in
// between, in a process group of its own, so that a terminal's interrupt
// reaches only us, and with the default handling of every signal we ignore.
// False, with errno set and nothing left open, when it cannot be started.
bool IP_Spawn3(char *const argv[], ip_process_t *proc);
// Waits for a started program to end; its exit status, or -1.
int IP_WaitProcess(int pid);

#endif
