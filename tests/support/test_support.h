// Helpers shared by the tests.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include <string>
#include <vector>

// Death tests match standard error; the engine logs to standard output.
// Call this first inside a death statement to see the log in the match.
void StdoutToStderr(void);

// Runs a program with arguments and an optional environment addition,
// capturing its standard output and error together.
struct RunResult {
  int status;       // exit code, or 128 + signal when it was killed
  std::string out;  // stdout and stderr, interleaved
};
// In a forked child: runs the program with its output on outfd and its
// input from /dev/null. Never returns.
void ExecProgram(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                 const std::string &cwd, int outfd);
RunResult RunProgram(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
                     const std::string &cwd = "", int timeout_s = 60);

// A fresh empty folder under the temporary folder, removed at process exit.
std::string MakeTempDir(void);

std::string ReadFileText(const std::string &path);
// The lines of a text, without their newlines.
std::vector<std::string> SplitLines(const std::string &text);
void WriteFileText(const std::string &path, const std::string &text);

// "tranmap.dat" lives beside the executable, so the test processes of one
// folder, run in parallel, share it. Whoever starts the renderer (which may
// rewrite the file for its own percentage) or checks the file holds this
// lock meanwhile; it is released when the record goes.
struct TranMapFileLock {
  int fd = -1;
  TranMapFileLock();
  ~TranMapFileLock();
  TranMapFileLock(const TranMapFileLock &) = delete;
  TranMapFileLock &operator=(const TranMapFileLock &) = delete;
};

#endif
