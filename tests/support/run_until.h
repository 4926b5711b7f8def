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

#endif
