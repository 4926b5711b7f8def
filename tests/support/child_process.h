// Programs run in the background while a test talks to them: their output
// goes to a file, so a chatty child never blocks on a full pipe, and the test
// waits for lines in it with sleeping polls.
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

struct ChildProcess {
  pid_t pid = -1;
  std::string log;   // the file standard output and error go to
  int status = -1;   // exit code, or 128 + signal, once it has ended
};

// Starts the program; its output goes to `log`.
ChildProcess StartChild(const std::vector<std::string> &argv, const std::string &log,
                        const std::vector<std::string> &env = {});
// Everything the child has written so far.
std::string ChildOutput(const ChildProcess &child);
// Waits until the output, from byte `from` on, holds `text`; false after
// timeout_ms or when the child ends without it.
bool WaitForOutput(ChildProcess &child, const std::string &text, int timeout_ms, size_t from = 0);
// Waits for the child to end; false when it is still running after timeout_ms.
bool WaitForExit(ChildProcess &child, int timeout_ms);
void SignalChild(const ChildProcess &child, int signum);
// Kills a child that is still running and reaps it.
void StopChild(ChildProcess &child);
// Processor time (user and system) the child has used so far, in seconds.
double ChildCpuSeconds(const ChildProcess &child);
// The child's resident memory now and at its peak, in kB; -1 when unknown.
long ChildResidentKB(const ChildProcess &child);
long ChildPeakResidentKB(const ChildProcess &child);

// How many times `text` occurs in `in`.
size_t CountOf(const std::string &in, const std::string &text);

#endif
