// Demos for tests: scripts of the demo writer (tools/demowriter.h) built
// into files, and the engine recording and playing demos in-process on a
// map drawn by the map builder, with the world dumped after every tic.
#ifndef DEMO_SUPPORT_H
#define DEMO_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "d_ticcmd.h"

// Builds the script into the file (the test process stops when the script
// does not build) and returns the path.
std::string WriteDemoScript(const std::string &path, const std::string &script);
std::vector<uint8_t> ReadBytes(const std::string &path);
void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// Records one command a tic into the file at a compatibility level, on
// MAP01 drawn by `maptext` (SimStart's game), as "-record" does: file,
// game, header, tics, end. Returns the world after each tic.
std::vector<std::string> RecordDemo(const std::string &path, const std::string &maptext, int complevel,
                                    const std::vector<ticcmd_t> &cmds);

// Plays a demo in-process over the loaded data files until playback ends
// (the title loop takes over), returning the world after each tic that
// played a record; `log` gets what the engine printed.
std::vector<std::string> PlayDemo(const std::string &path, std::string *log = nullptr);

// The commands of a short walk with turns, strafes and use.
std::vector<ticcmd_t> WalkCommands(int tics);

// The script lines of a tic per command, for the demo writer.
std::string TicLines(const std::vector<ticcmd_t> &cmds);

#endif
