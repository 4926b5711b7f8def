// Runs the engine until its output shows a line, then interrupts it: the main
// loop never returns, so a test of the start-up stops the program itself.
#ifndef RUN_UNTIL_H
#define RUN_UNTIL_H

#include <string>
#include <vector>

#include "test_support.h"

// Like RunProgram, but once the output holds `marker` (and `linger_ms` more
// have passed) the program gets an interrupt (SIGINT) and the output up to
// its exit is returned. A program that exits first returns as it ended; one
// that is not interrupted or exits within timeout_s seconds is killed.
RunResult RunProgramUntil(const std::vector<std::string> &argv, const std::string &marker,
                          const std::vector<std::string> &env = {}, const std::string &cwd = "",
                          int timeout_s = 60, int linger_ms = 0);

// Runs a program until its output shows `marker`, waits `delay_ms` more,
// sends `sig`, and measures how long the program takes to end after it. A
// program that ends first returns as it ended, with `signalled` false; one
// that is still running `timeout_s` seconds after the start is killed (a
// hang: `end_s` is then the time from the signal to the kill).
struct SignalledRun {
  RunResult result;
  bool signalled;
  double end_s;  // seconds from the signal to the program's end
};
SignalledRun RunProgramSignalled(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                                 const std::string &marker, int delay_ms, int sig, int timeout_s = 30);

#endif
